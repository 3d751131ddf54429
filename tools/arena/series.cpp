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

namespace arena {

namespace {

constexpr double LATE_MARGIN_MS = 50;  // a move later than its allowed time plus this is "late"
// Replies to tiny budgets are mostly fixed costs; the longer ones are shown apart as well.
constexpr double LONG_MOVE_MS = 100;
constexpr double MIN_MATCH_TURNS = 5;
constexpr double MAX_MATCH_TURNS = 100;
constexpr int OPENING_RADIUS = 2;
constexpr int ENDING_COUNT = static_cast<int>(Ending::StartFailure) + 1;
constexpr int64_t MEMORY_CHOICES[] = {0, 350'000'000, 100'000'000, 40'000'000};

// Raised by SIGINT or SIGTERM: no new game starts, the games under way finish and the summary
// is printed as usual (the engines run in process groups of their own and do not see the signal).
volatile sig_atomic_t interrupted = 0;

void onInterrupt(int) { interrupted = 1; }

uint64_t mix(uint64_t z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::string fileSafe(const std::string& name) {
  std::string out;
  for (char ch : name) out += std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' ? ch : '_';
  return out;
}

std::string gameStem(const std::string& dir, int index) {
  char name[32];
  std::snprintf(name, sizeof name, "game-%05d", index + 1);
  return dir + "/" + name;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

struct Tally {
  Score score;  // the first engine's
  int played = 0;
  int endings[ENDING_COUNT] = {};
  int exitFaults = 0;
  int gamesWithErrors = 0;
  int engineMoves = 0;
  int stops = 0;
  int restarts = 0;
  std::map<std::string, int> byRule;
  std::vector<double> over;  // elapsed minus allowed time of every engine move
  std::vector<double> overLong;  // the same for moves allowed LONG_MOVE_MS or more
  std::vector<std::string> faults;
  std::vector<std::string> lateMoves;
  std::vector<std::string> errorLines;  // first line of each engine's standard error output
  int minSize = MAX_SIDE, maxSize = 0;
  int64_t minTurn = INT64_MAX, maxTurn = 0;
  int faultGames = 0;
};

std::string settingsText(const GameSetup& s) {
  char text[160];
  std::snprintf(text, sizeof text, "%dx%d %s, turn %lld ms", s.size, s.size, ruleName(s.rule),
                static_cast<long long>(s.turnMs));
  std::string out = text;
  if (s.matchMs > 0) out += ", match " + std::to_string(s.matchMs) + " ms";
  return out;
}

}  // namespace

GameSetup gameSetupFor(const SeriesOptions& options, int index, bool& firstIsBlack) {
  GameSetup setup = options.base;
  setup.seed = mix(options.seed ^ mix(static_cast<uint64_t>(index) + 1));
  firstIsBlack = index % 2 == 0;
  if (!options.soak) {
    if (!options.openings.empty())
      setup.opening = options.openings[(index / 2) % options.openings.size()];
    return setup;
  }
  // A soak game: every choice from the game's own generator, so one game can be played again.
  std::mt19937_64 random(setup.seed);
  const SoakRanges& r = options.ranges;
  setup.rule = r.rules[std::uniform_int_distribution<size_t>(0, r.rules.size() - 1)(random)];
  setup.size = std::uniform_int_distribution<int>(r.minSize, r.maxSize)(random);
  // Budgets spread evenly on a log scale, so that the tiny ones are as common as the long ones.
  const double logTurn = std::uniform_real_distribution<double>(
      std::log(static_cast<double>(r.minTurnMs)), std::log(static_cast<double>(r.maxTurnMs)))(random);
  setup.turnMs = static_cast<int64_t>(std::lround(std::exp(logTurn)));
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

int runSeries(const SeriesOptions& options) {
  std::error_code made;
  std::filesystem::create_directories(options.outDir, made);
  if (!std::filesystem::is_directory(options.outDir)) {
    std::fprintf(stderr, "zembrik-arena: cannot make the directory %s\n", options.outDir.c_str());
    return 2;
  }
  int total = options.games > 0 ? options.games : 2 * static_cast<int>(options.openings.size());
  if (total <= 0) total = 2;
  int firstIndex = 0;
  if (options.onlyGame > 0) {
    firstIndex = options.onlyGame - 1;
    total = options.onlyGame;
  }

  Tally tally;
  std::mutex lock;
  std::atomic<int> next{firstIndex};
  std::atomic<bool> stop{false};
  const std::string firstName = fileSafe(options.first.name);
  const std::string secondName = fileSafe(options.second.name);

  auto worker = [&] {
    for (;;) {
      if (stop || interrupted) return;
      const int index = next.fetch_add(1);
      if (index >= total) return;
      bool firstIsBlack = true;
      const GameSetup setup = gameSetupFor(options, index, firstIsBlack);
      const EngineCommand& black = firstIsBlack ? options.first : options.second;
      const EngineCommand& white = firstIsBlack ? options.second : options.first;
      const std::string stem = gameStem(options.outDir, index);
      GameLogs logs;
      if (options.logs != LogKeeping::None) {
        logs.blackDialogue = stem + "-black-" + (firstIsBlack ? firstName : secondName) + ".log";
        logs.whiteDialogue = stem + "-white-" + (firstIsBlack ? secondName : firstName) + ".log";
      }
      logs.blackErrors = stem + "-black.err";
      logs.whiteErrors = stem + "-white.err";
      const GameResult result = playGame(setup, black, white, logs);
      const std::string title = "game " + std::to_string(index + 1);
      writeFile(stem + ".sgf", gameSgf(setup, black, white, result, title));
      const bool exitFault = result.blackExitFault || result.whiteExitFault;
      const bool fault = isFault(result.ending) || exitFault;
      for (const std::string& path : {logs.blackErrors, logs.whiteErrors})
        if (std::filesystem::exists(path) && std::filesystem::file_size(path) == 0)
          std::filesystem::remove(path);
      if (options.logs == LogKeeping::Faults && !fault) {
        std::filesystem::remove(logs.blackDialogue);
        std::filesystem::remove(logs.whiteDialogue);
      }

      std::lock_guard<std::mutex> guard(lock);
      Tally& t = tally;
      ++t.played;
      ++t.endings[static_cast<int>(result.ending)];
      ++t.byRule[ruleName(setup.rule)];
      t.minSize = std::min(t.minSize, setup.size);
      t.maxSize = std::max(t.maxSize, setup.size);
      t.minTurn = std::min(t.minTurn, setup.turnMs);
      t.maxTurn = std::max(t.maxTurn, setup.turnMs);
      const int firstColour = firstIsBlack ? BLACK : WHITE;
      if (result.winner == EMPTY) ++t.score.draws;
      else if (result.winner == firstColour) ++t.score.wins;
      else ++t.score.losses;
      if (!result.blackErrors.empty() || !result.whiteErrors.empty()) ++t.gamesWithErrors;
      for (const std::string* errors : {&result.blackErrors, &result.whiteErrors})
        if (!errors->empty())
          t.errorLines.push_back(title + " (" + (errors == &result.blackErrors ? "black" : "white") +
                                 "): " + errors->substr(0, errors->find('\n')));
      const std::string repeat = "--seed " + std::to_string(options.seed) + " --only-game " +
                                 std::to_string(index + 1);
      if (exitFault) {
        ++t.exitFaults;
        t.faults.push_back(title + ": engine exit after the game: black " + result.blackExit +
                           ", white " + result.whiteExit + " (" + repeat + ")");
      }
      if (isFault(result.ending))
        t.faults.push_back(title + " (" + settingsText(setup) + "): " + endingName(result.ending) +
                           ": " + result.detail + " (" + repeat + ")");
      if (fault) ++t.faultGames;
      int moveNumber = 0;
      for (const MoveRecord& m : result.moves) {
        ++moveNumber;
        if (m.opening) continue;
        ++t.engineMoves;
        t.stops += m.stopped;
        t.restarts += m.restarted;
        const double over = m.elapsedMs - m.allowedMs;
        t.over.push_back(over);
        if (m.allowedMs >= LONG_MOVE_MS) t.overLong.push_back(over);
        if (over > LATE_MARGIN_MS) {
          char text[200];
          std::snprintf(text, sizeof text, "%s move %d (%s): %.1f ms for %.0f ms allowed",
                        title.c_str(), moveNumber, m.colour == BLACK ? "black" : "white",
                        m.elapsedMs, m.allowedMs);
          t.lateMoves.push_back(text);
        }
      }
      if (!options.quiet) {
        const char* outcome = result.winner == BLACK ? "1-0" : result.winner == WHITE ? "0-1" : "1/2";
        std::string llr;
        if (options.useSprt) {
          char text[48];
          std::snprintf(text, sizeof text, " | LLR %.2f", sprt(t.score, options.sprt).llr);
          llr = text;
        }
        std::printf("[%5d/%d] %s: %s (B) %s %s (W), %s, %zu moves | %s%s%s\n", index + 1, total,
                    settingsText(setup).c_str(), black.name.c_str(), outcome, white.name.c_str(),
                    result.detail.c_str(), result.moves.size(), scoreLine(t.score).c_str(),
                    llr.c_str(), fault ? " | FAULT" : "");
        std::fflush(stdout);
      }
      if (options.useSprt && sprt(t.score, options.sprt).verdict != SprtVerdict::Continue)
        stop = true;
    }
  };
  signal(SIGINT, onInterrupt);
  signal(SIGTERM, onInterrupt);
  // A verdict stops new games, but the games under way still count: when they take the tally
  // back inside the bounds, the test goes on, so the summary's verdict is the final tally's.
  for (;;) {
    std::vector<std::thread> threads;
    const int workers = std::max(1, std::min(options.concurrency, total - next.load()));
    for (int i = 0; i < workers; ++i) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
    if (!options.useSprt || interrupted || next.load() >= total ||
        sprt(tally.score, options.sprt).verdict != SprtVerdict::Continue)
      break;
    stop = false;
  }

  // The summary, on standard output and in the output directory.
  Tally& t = tally;
  std::string s;
  char line[400];
  auto add = [&](const std::string& text) { s += text + "\n"; };
  add("== " + options.first.name + " vs " + options.second.name + ": " + std::to_string(t.played) +
      " games" + (options.soak ? " (soak)" : "") + (interrupted ? ", stopped by a signal" : ""));
  if (!options.commandLine.empty()) add("command: " + options.commandLine);
  add("score of " + options.first.name + ": " + scoreLine(t.score));
  if (options.useSprt) {
    const SprtState st = sprt(t.score, options.sprt);
    std::snprintf(line, sizeof line, "SPRT elo0 %.1f elo1 %.1f alpha %.3f beta %.3f: LLR %.3f [%.3f, %.3f] %s",
                  options.sprt.elo0, options.sprt.elo1, options.sprt.alpha, options.sprt.beta,
                  st.llr, st.lower, st.upper, verdictName(st.verdict));
    add(line);
  }
  std::string endings = "endings:";
  for (int e = 0; e < ENDING_COUNT; ++e)
    endings += std::string(e ? ", " : " ") + endingName(static_cast<Ending>(e)) + " " +
               std::to_string(t.endings[e]);
  add(endings);
  std::string rules = "rules:";
  for (const auto& [name, count] : t.byRule) rules += " " + name + " " + std::to_string(count) + ";";
  add(rules);
  if (t.played > 0) {
    std::snprintf(line, sizeof line, "board sizes %d..%d, timeout_turn %lld..%lld ms", t.minSize,
                  t.maxSize, static_cast<long long>(t.minTurn), static_cast<long long>(t.maxTurn));
    add(line);
  }
  std::snprintf(line, sizeof line,
                "faults: %d games (crash %d, off board %d, occupied %d, forbidden %d, garbage %d, "
                "no reply %d, start failure %d, bad exit %d); games with standard error output: %d",
                t.faultGames, t.endings[static_cast<int>(Ending::Crash)],
                t.endings[static_cast<int>(Ending::OffBoard)],
                t.endings[static_cast<int>(Ending::Occupied)],
                t.endings[static_cast<int>(Ending::Forbidden)],
                t.endings[static_cast<int>(Ending::Garbage)],
                t.endings[static_cast<int>(Ending::NoReply)],
                t.endings[static_cast<int>(Ending::StartFailure)], t.exitFaults, t.gamesWithErrors);
  add(line);
  const size_t engineMoves = t.over.size();
  const double p50 = percentile(t.over, 0.5), p90 = percentile(t.over, 0.9);
  const double p99 = percentile(t.over, 0.99), worst = percentile(t.over, 1.0);
  std::snprintf(line, sizeof line,
                "reply time minus allowed time over %zu moves (ms): p50 %+.1f, p90 %+.1f, p99 %+.1f, "
                "max %+.1f; later than +%.0f ms: %zu; YXSTOP sent %d, restarts %d",
                engineMoves, p50, p90, p99, worst, LATE_MARGIN_MS, t.lateMoves.size(), t.stops,
                t.restarts);
  add(line);
  const size_t longMoves = t.overLong.size();
  std::snprintf(line, sizeof line,
                "the same for the %zu moves allowed %.0f ms or more: p50 %+.1f, p90 %+.1f, p99 %+.1f, "
                "max %+.1f",
                longMoves, LONG_MOVE_MS, percentile(t.overLong, 0.5), percentile(t.overLong, 0.9),
                percentile(t.overLong, 0.99), percentile(t.overLong, 1.0));
  add(line);
  for (const std::string& f : t.faults) add("FAULT " + f);
  for (const std::string& e : t.errorLines) add("STDERR " + e);
  for (const std::string& late : t.lateMoves) add("LATE " + late);
  std::fputs(s.c_str(), stdout);
  std::fflush(stdout);
  writeFile(options.outDir + "/summary.txt", s);
  return t.faultGames > 0 ? 3 : 0;
}

}  // namespace arena
