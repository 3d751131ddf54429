/*
 * Plays a series of games from start to summary. runSeries loads the recorded games or begins
 * afresh, lists what is left in units of at most one pair, and lets worker threads take units from
 * a shared counter. gameSetupFor needs only the options and a game's index, so a game gets the
 * same settings in a resume, in a shard or alone. Games run outside the lock; their records,
 * standings and tallies are updated under it. An SPRT verdict or a signal stops the handing out,
 * and the summary follows once the threads have joined.
 */
#include "series.h"

#include <algorithm>
#include <signal.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "openings.h"
#include "records.h"
#include "standings.h"

namespace arena {

namespace {

constexpr double LATE_MARGIN_MS = 50;  // a move later than its allowed time plus this is "late"
// Replies to tiny budgets are mostly fixed costs; the longer ones are shown apart as well.
constexpr double LONG_MOVE_MS = 100;
// A soak game's match time is its turn time multiplied by a factor between these two: at 200 ms a
// turn, from 1000 to 20000 ms.
constexpr double MIN_MATCH_TURNS = 5;
constexpr double MAX_MATCH_TURNS = 100;
constexpr int OPENING_RADIUS = 2;
// Holds only while StartFailure is the last Ending and the values run from 0 without gaps; an
// ending added after it would be missing from the endings line.
constexpr int ENDING_COUNT = static_cast<int>(Ending::StartFailure) + 1;
// gameSetupFor draws a position from 0 to 3, so a change in the number of choices needs a change
// of that bound as well.
constexpr int64_t MEMORY_CHOICES[] = {0, 350'000'000, 100'000'000, 40'000'000};

// Raised by SIGINT or SIGTERM: no new game starts, the games under way finish and the summary
// is printed as usual (the engines run in process groups of their own and do not see the signal).
volatile sig_atomic_t interrupted = 0;

// Sets the flag and nothing more, because a handler may interrupt code that holds a lock or is in
// the middle of an allocation.
void onInterrupt(int) { interrupted = 1; }

// One step of SplitMix64. It is one-to-one on 64-bit values, so two different inputs cannot give
// the same output; the overflow of the unsigned arithmetic wraps and is part of the method.
uint64_t mix(uint64_t z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A slash in an engine's name must not become a directory: "v1.2/x" turns into "v1_2_x". Different
// names can end up equal, which is why the log names also carry the game number and the colour.
// The cast is needed because isalnum is undefined for negative char values.
std::string fileSafe(const std::string& name) {
  std::string out;
  for (char ch : name) out += std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' ? ch : '_';
  return out;
}

// File names count from 1 like the titles, so index 0 gives game-00001; the zeros keep a listing
// in playing order up to game 99999.
std::string gameStem(const std::string& dir, int index) {
  char name[32];
  std::snprintf(name, sizeof name, "game-%05d", index + 1);
  return dir + "/" + name;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// What this run saw beyond the results: endings by rule, time figures, standard error lines.
struct RunTally {
  // Games of this run alone. The standings hold the recorded games too, so the summary finds the
  // number from earlier runs by subtraction.
  int played = 0;
  // Counts games, not engines: a bad exit on both sides of one game adds one.
  int exitFaults = 0;
  int gamesWithErrors = 0;
  int stops = 0;
  int restarts = 0;
  std::map<std::string, int> byRule;
  std::vector<double> over;  // elapsed minus allowed time of every engine move
  std::vector<double> overLong;  // the same for moves allowed LONG_MOVE_MS or more
  std::vector<std::string> lateMoves;
  std::vector<std::string> errorLines;  // first line of each engine's standard error output
  // The minimums start high and the maximums low, so the first game sets both. Before that they
  // mean nothing, and runLines leaves their line out when no game was played.
  int minSize = MAX_SIDE, maxSize = 0;
  int64_t minTurn = INT64_MAX, maxTurn = 0;
};

std::string settingsText(const GameSetup& s) {
  char text[160];
  std::snprintf(text, sizeof text, "%dx%d %s, turn %lld ms", s.size, s.size, ruleName(s.rule),
                static_cast<long long>(s.turnMs));
  std::string out = text;
  if (s.matchMs > 0) out += ", match " + std::to_string(s.matchMs) + " ms";
  return out;
}

// The values go in by position and must follow the order of ReportSetup's members; soak and
// useSprt are both bool, so swapping them would still compile.
ReportSetup reportSetupOf(const SeriesOptions& o) {
  return {o.engines, o.tournament, o.soak, o.useSprt, o.sprt};
}

// The run's own lines of the summary: endings, rules and sizes, faults, reply times.
std::string runLines(const RunTally& t, const Standings& standings) {
  std::string s;
  char line[400];
  auto add = [&](const std::string& text) { s += text + "\n"; };
  // An ending that has not occurred has no entry in the map and counts as 0. The standings are
  // const here, so operator[], which would insert one, is not available.
  auto count = [&](Ending e) {
    const auto at = standings.endings.find(e);
    return at == standings.endings.end() ? 0 : at->second;
  };
  std::string endings = "endings:";
  for (int e = 0; e < ENDING_COUNT; ++e)
    endings += std::string(e ? ", " : " ") + endingName(static_cast<Ending>(e)) + " " +
               std::to_string(count(static_cast<Ending>(e)));
  add(endings);
  if (t.played > 0) {
    std::string rules = "rules:";
    for (const auto& [name, n] : t.byRule) rules += " " + name + " " + std::to_string(n) + ";";
    add(rules);
    std::snprintf(line, sizeof line, "board sizes %d..%d, timeout_turn %lld..%lld ms", t.minSize,
                  t.maxSize, static_cast<long long>(t.minTurn), static_cast<long long>(t.maxTurn));
    add(line);
  }
  // The counts by ending come from the standings and include games of earlier runs, while the bad
  // exits and the error output are this run's. A game with a faulty ending and a bad exit appears
  // under both.
  std::snprintf(line, sizeof line,
                "faults: %d games (crash %d, off board %d, occupied %d, forbidden %d, garbage %d, "
                "no reply %d, start failure %d, bad exit %d); games with standard error output: %d",
                standings.faultGames, count(Ending::Crash), count(Ending::OffBoard),
                count(Ending::Occupied), count(Ending::Forbidden), count(Ending::Garbage),
                count(Ending::NoReply), count(Ending::StartFailure), t.exitFaults,
                t.gamesWithErrors);
  add(line);
  std::vector<double> over = t.over, overLong = t.overLong;
  std::snprintf(line, sizeof line,
                "reply time minus allowed time over %zu moves of this run (ms): p50 %+.1f, p90 "
                "%+.1f, p99 %+.1f, max %+.1f; later than +%.0f ms: %zu; YXSTOP sent %d, restarts %d",
                over.size(), percentile(over, 0.5), percentile(over, 0.9), percentile(over, 0.99),
                percentile(over, 1.0), LATE_MARGIN_MS, t.lateMoves.size(), t.stops, t.restarts);
  add(line);
  std::snprintf(line, sizeof line,
                "the same for the %zu moves allowed %.0f ms or more: p50 %+.1f, p90 %+.1f, p99 %+.1f, "
                "max %+.1f",
                overLong.size(), LONG_MOVE_MS, percentile(overLong, 0.5), percentile(overLong, 0.9),
                percentile(overLong, 0.99), percentile(overLong, 1.0));
  add(line);
  for (const std::string& f : standings.faults) add("FAULT " + f);
  for (const std::string& e : t.errorLines) add("STDERR " + e);
  for (const std::string& late : t.lateMoves) add("LATE " + late);
  return s;
}

// Notes a played game's times, errors and settings in the run's tally.
void noteRun(RunTally& t, const GameSetup& setup, const GameResult& result, const std::string& title) {
  // The tally is shared by the workers, so playOne calls this with the lock held.
  ++t.played;
  ++t.byRule[ruleName(setup.rule)];
  t.minSize = std::min(t.minSize, setup.size);
  t.maxSize = std::max(t.maxSize, setup.size);
  t.minTurn = std::min(t.minTurn, setup.turnMs);
  t.maxTurn = std::max(t.maxTurn, setup.turnMs);
  if (result.blackExitFault || result.whiteExitFault) ++t.exitFaults;
  if (!result.blackErrors.empty() || !result.whiteErrors.empty()) ++t.gamesWithErrors;
  // Looping over pointers lets the address tell which side the text belongs to. Text without a
  // newline is taken whole, since find then returns npos.
  for (const std::string* errors : {&result.blackErrors, &result.whiteErrors})
    if (!errors->empty())
      t.errorLines.push_back(title + " (" + (errors == &result.blackErrors ? "black" : "white") +
                             "): " + errors->substr(0, errors->find('\n')));
  int moveNumber = 0;
  for (const MoveRecord& m : result.moves) {
    ++moveNumber;
    // Opening stones have no thinking time to judge, but they have already been counted: after 3
    // of them the first engine move is reported as move 4.
    if (m.opening) continue;
    t.stops += m.stopped;
    t.restarts += m.restarted;
    // Positive means over time: 205 ms for 150 allowed gives +55, which enters both lists and,
    // being above the margin of 50, is also noted as late. A reply in 100 ms gives -50.
    const double over = m.elapsedMs - m.allowedMs;
    t.over.push_back(over);
    if (m.allowedMs >= LONG_MOVE_MS) t.overLong.push_back(over);
    if (over > LATE_MARGIN_MS) {
      char text[200];
      std::snprintf(text, sizeof text, "%s move %d (%s): %.1f ms for %.0f ms allowed",
                    title.c_str(), moveNumber, m.colour == BLACK ? "black" : "white", m.elapsedMs,
                    m.allowedMs);
      t.lateMoves.push_back(text);
    }
  }
}

// The record of a played game: the result, and for a fault what happened and how to repeat it.
GameRecord recordOf(const SeriesOptions& options, int index, const GameSetup& setup, int black,
                    int white, const GameResult& result) {
  GameRecord r;
  r.index = index;
  r.black = black;
  r.white = white;
  r.winner = result.winner;
  r.ending = result.ending;
  r.moves = static_cast<int>(result.moves.size());
  const bool exitFault = result.blackExitFault || result.whiteExitFault;
  // A game that ended normally is still a fault when an engine exited badly afterwards; its winner
  // and ending stay as played.
  r.fault = isFault(result.ending) || exitFault;
  const std::string title = "game " + std::to_string(index + 1);
  // The number counts from 1, as runSeries expects of onlyGame: index 41 is written as 42 and
  // turned back into 41 there. Seed and index are what gameSetupFor derives the game's seed from.
  const std::string repeat =
      "--seed " + std::to_string(options.seed) + " --only-game " + std::to_string(index + 1);
  r.note = result.detail;
  // A faulty ending takes the note even when the exit was bad too; the exit texts are used only
  // when the game itself ended properly.
  if (isFault(result.ending))
    r.note = title + " (" + settingsText(setup) + "): " + endingName(result.ending) + ": " +
             result.detail + " (" + repeat + ")";
  else if (exitFault)
    r.note = title + ": engine exit after the game: black " + result.blackExit + ", white " +
             result.whiteExit + " (" + repeat + ")";
  return r;
}

}  // namespace

// Without a set number every opening is played once with each colour: 30 openings make 60 games,
// and no openings make a single pair.
int gamesPerPairing(const SeriesOptions& options) {
  if (options.games > 0) return options.games;
  return options.openings.empty() ? 2 : 2 * static_cast<int>(options.openings.size());
}

// The total over all pairings: 4 engines in a round robin have 6 pairings, so 60 games each make
// 360, against 180 in a gauntlet.
int seriesGames(const SeriesOptions& options) {
  const size_t pairings = pairingsOf(static_cast<int>(options.engines.size()), options.tournament).size();
  return gamesPerPairing(options) * static_cast<int>(pairings);
}

GameSetup gameSetupFor(const SeriesOptions& options, int index) {
  GameSetup setup = options.base;
  // The index is mixed before the XOR. Combined raw, seed 2 with number 3 and seed 3 with number 2
  // would both give 1, and different series would share games.
  setup.seed = mix(options.seed ^ mix(static_cast<uint64_t>(index) + 1));
  if (!options.soak) {
    const int pairings = static_cast<int>(
        pairingsOf(static_cast<int>(options.engines.size()), options.tournament).size());
    // Both games of a pair have the same round and so get the same opening; they differ in colours
    // and seed.
    if (!options.openings.empty())
      setup.opening = options.openings[static_cast<size_t>(
          openingFor(options.openingOrder, slotOf(index, pairings).round))];
    return setup;
  }
  // A soak game: every choice from the game's own generator, so one game can be played again.
  std::mt19937_64 random(setup.seed);
  // The order of the draws below is part of what a seed means. Each draw moves the generator on,
  // so adding, removing or reordering one changes the later settings of existing soak games. The
  // list of rules must not be empty, or size() - 1 wraps round.
  const SoakRanges& r = options.ranges;
  setup.rule = r.rules[std::uniform_int_distribution<size_t>(0, r.rules.size() - 1)(random)];
  setup.size = std::uniform_int_distribution<int>(r.minSize, r.maxSize)(random);
  // Budgets spread evenly on a log scale, so that the tiny ones are as common as the long ones.
  const double logTurn = std::uniform_real_distribution<double>(
      std::log(static_cast<double>(r.minTurnMs)), std::log(static_cast<double>(r.maxTurnMs)))(random);
  // With bounds of 10 and 1000 ms the middle of the log scale is 100 ms, so about half the games
  // get less than that. Both bounds must be above zero for the logarithm to be finite.
  setup.turnMs = static_cast<int64_t>(std::lround(std::exp(logTurn)));
  // Clears the match time of the base setup, so that only the draw below can give a soak game one.
  setup.matchMs = 0;
  if (std::bernoulli_distribution(r.matchClockShare)(random))
    setup.matchMs = static_cast<int64_t>(
        setup.turnMs * std::uniform_real_distribution<double>(MIN_MATCH_TURNS, MAX_MATCH_TURNS)(random));
  setup.maxMemory = MEMORY_CHOICES[std::uniform_int_distribution<int>(0, 3)(random)];
  setup.yxstopChance = r.yxstopChance;
  setup.restartChance = r.restartChance;
  const int stones = std::uniform_int_distribution<int>(0, r.maxOpeningStones)(random);
  setup.opening = randomOpening(setup.size, setup.rule, stones, OPENING_RADIUS, random);
  return setup;
}


// Returns 2 when the directory or its records cannot be used, 3 when the standings contain a
// faulty game, recorded ones included, and 0 otherwise.
int runSeries(const SeriesOptions& options) {
  // 1. The output directory, with the games a resume or a merge builds on.
  std::error_code made;
  // The error code version does not throw. Its result is not looked at, because the directory test
  // that follows answers for an existing directory and a new one alike.
  std::filesystem::create_directories(options.outDir, made);
  if (!std::filesystem::is_directory(options.outDir)) {
    std::fprintf(stderr, "zembrik-arena: cannot make the directory %s\n", options.outDir.c_str());
    return 2;
  }
  const std::string gamesPath = options.outDir + "/" + GAMES_FILE;
  std::map<int, GameRecord> records;
  if (options.resume || options.mergeOnly) {
    std::string error;
    if (!readRecords(options.outDir, records, error)) {
      std::fprintf(stderr, "zembrik-arena: %s\n", error.c_str());
      return 2;
    }
  } else {
    // The games file is opened for appending further down, so the old one has to go first or a new
    // series would continue it.
    std::filesystem::remove(gamesPath, made);
    if (!writeArguments(options.outDir, options.arguments)) {
      std::fprintf(stderr, "zembrik-arena: cannot write to %s\n", options.outDir.c_str());
      return 2;
    }
  }
  const std::vector<Pairing> pairings =
      pairingsOf(static_cast<int>(options.engines.size()), options.tournament);
  const ReportSetup report = reportSetupOf(options);
  // Filled before any thread exists, hence without the lock. The recorded games count towards the
  // SPRT from the start.
  Standings standings(pairings);
  for (const auto& [index, record] : records) standings.add(record);

  // 2. The work: whole pairs, less the games already recorded; or the one game asked for.
  const int total = seriesGames(options);
  // One worker plays the games of a unit in order. With 5 games in all and game index 0 recorded,
  // the units are {1}, {2, 3} and {4}.
  std::vector<std::vector<int>> units;
  if (options.onlyGame > 0) {
    units.push_back({options.onlyGame - 1});
  } else if (!options.mergeOnly) {
    for (int u : pairsToPlay(total, options.shard, options.shards)) {
      std::vector<int> games;
      for (int index : {2 * u, 2 * u + 1})
        if (index < total && !records.count(index)) games.push_back(index);
      if (!games.empty()) units.push_back(games);
    }
  }

  RunTally run;
  // Guards records, standings, run, gamesFile and the printed lines; next and stop are atomic and
  // are used without it.
  std::mutex lock;
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::ofstream gamesFile(gamesPath, std::ios::app);
  // Reads the standings, so call it with the lock held or while no worker is running.
  auto decided = [&] {
    return options.useSprt && matchSprt(report, standings).verdict != SprtVerdict::Continue;
  };

  auto playOne = [&](int index) {
    const GameSlot slot = slotOf(index, static_cast<int>(pairings.size()));
    const Pairing& pairing = pairings[static_cast<size_t>(slot.pairing)];
    const int blackEngine = slot.firstIsBlack ? pairing.first : pairing.second;
    const int whiteEngine = slot.firstIsBlack ? pairing.second : pairing.first;
    const EngineCommand& black = options.engines[static_cast<size_t>(blackEngine)];
    const EngineCommand& white = options.engines[static_cast<size_t>(whiteEngine)];
    const GameSetup setup = gameSetupFor(options, index);
    const std::string stem = gameStem(options.outDir, index);
    GameLogs logs;
    if (options.logs != LogKeeping::None) {
      logs.blackDialogue = stem + "-black-" + fileSafe(black.name) + ".log";
      logs.whiteDialogue = stem + "-white-" + fileSafe(white.name) + ".log";
    }
    logs.blackErrors = stem + "-black.err";
    logs.whiteErrors = stem + "-white.err";
    // The long part, kept outside the lock so that games really run side by side. The files
    // written up to the lock carry the game's own number, so workers do not meet in them.
    const GameResult result = playGame(setup, black, white, logs);
    const std::string title = "game " + std::to_string(index + 1);
    writeFile(stem + ".sgf", gameSgf(setup, black, white, result, title));
    const GameRecord record = recordOf(options, index, setup, blackEngine, whiteEngine, result);
    // An error file that stays behind therefore has something in it.
    for (const std::string& path : {logs.blackErrors, logs.whiteErrors})
      if (std::filesystem::exists(path) && std::filesystem::file_size(path) == 0)
        std::filesystem::remove(path);
    // Whether a game is a fault is known only at its end, so the dialogues are written for every
    // game and deleted here when they are not wanted.
    if (options.logs == LogKeeping::Faults && !record.fault) {
      std::filesystem::remove(logs.blackDialogue);
      std::filesystem::remove(logs.whiteDialogue);
    }

    std::lock_guard<std::mutex> guard(lock);
    records[index] = record;
    // Flushed after each game, so that a run that is killed leaves its finished games for a
    // resume.
    gamesFile << recordLine(record) << "\n" << std::flush;
    standings.add(record);
    noteRun(run, setup, result, title);
    if (!options.quiet) {
      const char* outcome = result.winner == BLACK ? "1-0" : result.winner == WHITE ? "0-1" : "1/2";
      std::printf("[%5d/%d] %s: %s (B) %s %s (W), %s, %zu moves | %s%s\n", index + 1, total,
                  settingsText(setup).c_str(), black.name.c_str(), outcome, white.name.c_str(),
                  result.detail.c_str(), result.moves.size(),
                  runningLine(report, standings, slot.pairing).c_str(),
                  record.fault ? " | FAULT" : "");
      std::fflush(stdout);
    }
    // Still under the guard, since decided reads the standings that other workers change.
    if (decided()) stop = true;
  };

  // 3. Pairs at once, each on a thread of its own; a pair under way is always finished, unless
  // a signal stops the run (a resume plays its missing game).
  auto worker = [&] {
    for (;;) {
      if (stop || interrupted) return;
      // The atomic step gives each unit to one worker. A worker that finds nothing left has still
      // moved the counter, so it can end beyond the number of units.
      const size_t unit = next.fetch_add(1);
      if (unit >= units.size()) return;
      for (int index : units[unit]) {
        if (interrupted) return;
        playOne(index);
      }
    }
  };
  signal(SIGINT, onInterrupt);
  signal(SIGTERM, onInterrupt);
  // Recorded games may already have settled the match; the loop is then skipped and only the
  // summary is made.
  stop = decided();
  // A verdict stops new pairs, but the pairs under way still count: when they take the tally
  // back inside the bounds, the test goes on, so the summary's verdict is the final tally's.
  while (!stop) {
    std::vector<std::thread> threads;
    // Clamped because the subtraction is unsigned and would wrap if the counter had passed the
    // end. A concurrency of 8 with 3 units left starts 3 threads; with none left one thread
    // starts, finds nothing and ends the loop.
    const size_t left = units.size() - std::min(units.size(), next.load());
    const int workers = static_cast<int>(std::max<size_t>(1, std::min<size_t>(
        static_cast<size_t>(std::max(1, options.concurrency)), left)));
    for (int i = 0; i < workers; ++i) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
    // All threads have joined, so the standings are final for this round and can be read without
    // the lock.
    if (interrupted || next.load() >= units.size() || decided()) break;
    // Getting here means the verdict was withdrawn and units remain. The counter is not reset, so
    // the new threads carry on with the next unit.
    stop = false;
  }

  // 4. The summary, on standard output and in the output directory.
  std::string s = "== ";
  if (pairings.size() == 1)
    s += options.engines[0].name + " vs " + options.engines[1].name;
  else
    s += std::string(options.tournament == Tournament::Gauntlet ? "gauntlet" : "round robin") +
         " of " + std::to_string(options.engines.size()) + " engines";
  s += ": " + std::to_string(standings.games) + " games";
  if (options.soak) s += " (soak)";
  if (options.shards > 1)
    s += ", shard " + std::to_string(options.shard) + "/" + std::to_string(options.shards);
  if (options.resume && run.played < standings.games)
    s += ", " + std::to_string(standings.games - run.played) + " of them from earlier runs";
  if (interrupted) s += ", stopped by a signal";
  s += "\n";
  if (!options.commandLine.empty()) s += "command: " + options.commandLine + "\n";
  s += resultLines(report, standings);
  s += runLines(run, standings);
  std::fputs(s.c_str(), stdout);
  std::fflush(stdout);
  writeFile(options.outDir + "/summary.txt", s);
  writeFile(options.outDir + "/summary.json",
            resultJson(report, standings, interrupted, options.commandLine));
  return standings.faultGames > 0 ? 3 : 0;
}

}  // namespace arena
