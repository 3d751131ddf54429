/*
 * Supplies the starting positions for engine games: it reads them from text, writes them as text
 * and generates new ones. Generation draws random legal positions, drops repeats under symmetry,
 * has one long-lived engine process evaluate what is left, and may then let the engine play the
 * position against itself. That conversation has a fixed order: START and the INFO settings once,
 * then RESTART, a BOARD block and DONE per candidate, with END last. writeOpenings runs the
 * generator and splits its result between a test file and a training file.
 */
#include "openings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "engine_pipe.h"

namespace arena {

namespace {

// Time for one whole reply. It is twice SAFETY_TURN_MS, so an engine that uses up its full turn is
// still heard.
constexpr int REPLY_MS = 20000;
constexpr int64_t SAFETY_TURN_MS = 10000;  // the node limit ends the search well before this
constexpr int SYMMETRIES = 8;
// The filter games run many short engine processes: a small table starts each one fast.
constexpr int64_t FILTER_GAME_MEMORY = 32'000'000;
constexpr int FILTER_GAME_GRACE_MS = 20000;

// Point p under symmetry s of a size x size board: s & 4 swaps the axes, s & 1 and s & 2 mirror.
Point transformed(int size, Point p, int s) {
  // The swap comes first, so the mirrors act on the swapped coordinates. On a 15x15 board (2,5)
  // under s = 5 becomes (5,2) and then (14-5,2) = (9,2), a quarter turn.
  if (s & 4) std::swap(p.x, p.y);
  if (s & 1) p.x = size - 1 - p.x;
  if (s & 2) p.y = size - 1 - p.y;
  return p;
}

// Black's share of the points in the filter games from the opening: the engine at one node
// limit against itself at the other, each side black once.
double blackShareInPlay(const OpeningSearch& search, const std::string& engineCommand,
                        const std::vector<Point>& opening) {
  GameSetup setup;
  setup.size = search.size;
  setup.rule = search.rule;
  setup.turnMs = SAFETY_TURN_MS;
  setup.maxMemory = FILTER_GAME_MEMORY;
  setup.graceMs = FILTER_GAME_GRACE_MS;
  setup.opening = opening;
  double points = 0;
  for (int blackSide = 0; blackSide < 2; ++blackSide) {
    EngineCommand black{"black", engineCommand}, white{"white", engineCommand};
    // With playNodes {300, 600} Black has 300 nodes and White 600 in the first game, and the
    // reverse in the second, so the stronger search does not always sit on one side.
    black.own.maxNode = search.playNodes[blackSide];
    white.own.maxNode = search.playNodes[1 - blackSide];
    const GameResult result = playGame(setup, black, white, {});
    points += result.winner == BLACK ? 1 : result.winner == EMPTY ? 0.5 : 0;
  }
  // Two games allow the shares 0, 0.25, 0.5, 0.75 and 1. A Black win and a draw give 1.5 / 2 =
  // 0.75, which is above the default blackHigh of 0.5.
  return points / 2;
}

}  // namespace

bool parseOpening(const std::string& line, std::vector<Point>& opening) {
  opening.clear();
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    // The "-" of an empty opening is skipped while no point has been read; after a point it goes
    // to parsePoint like any other word. On a bad word `opening` keeps the points read before it.
    if (word == "-" && opening.empty()) continue;
    Point p;
    if (!parsePoint(word, p)) return false;
    opening.push_back(p);
  }
  return true;
}

std::string openingText(const std::vector<Point>& opening) {
  // An empty line would be skipped by readOpenings and the opening lost, hence the "-".
  if (opening.empty()) return "-";
  std::string text;
  for (const Point& p : opening) {
    if (!text.empty()) text += ' ';
    text += std::to_string(p.x) + "," + std::to_string(p.y);
  }
  return text;
}

bool readOpenings(const std::string& path, std::vector<std::vector<Point>>& openings,
                  std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // getline removes the '\n' alone, so a file with Windows line ends still has a '\r' here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<Point> opening;
    if (!parseOpening(line, opening)) {
      error = path + ":" + std::to_string(number) + ": not a list of x,y points";
      return false;
    }
    // Openings are appended: whatever the caller had in the vector stays, and after an error so do
    // the openings above the bad line.
    openings.push_back(opening);
  }
  if (openings.empty()) {
    error = path + " holds no opening";
    return false;
  }
  return true;
}

std::string symmetryKey(int size, const std::vector<Point>& opening) {
  // The key is the smallest text among the eight images, so all images of a position arrive at the
  // same one. For "7,7 8,8" on 15x15 the mirrors give white stones at 6,8, 8,6 and 6,6, and the
  // key is "7,7 |6,6 |". The order is that of text, not of numbers, which is enough for a fixed
  // choice.
  std::string best;
  for (int s = 0; s < SYMMETRIES; ++s) {
    // Each colour's stones as a sorted list, black's first.
    std::vector<std::pair<int, int>> stones[2];
    for (size_t i = 0; i < opening.size(); ++i) {
      const Point p = transformed(size, opening[i], s);
      stones[i % 2].push_back({p.x, p.y});
    }
    std::string key;
    for (auto& colour : stones) {
      std::sort(colour.begin(), colour.end());
      for (const auto& [x, y] : colour) key += std::to_string(x) + "," + std::to_string(y) + " ";
      // The bar gives even an empty opening a key, "||", so `best` is empty only before the first
      // symmetry.
      key += "|";
    }
    if (best.empty() || key < best) best = key;
  }
  return best;
}

std::vector<Point> randomOpening(int size, Rule rule, int stones, int radius,
                                 std::mt19937_64& random) {
  const int centre = size / 2;
  // The square is cut off at the board's edges. Size 15 and radius 3 give centre 7, coordinates 4
  // to 10 and room for 49 stones.
  const int low = std::max(0, centre - radius), high = std::min(size - 1, centre + radius);
  const int room = (high - low + 1) * (high - low + 1);
  // At least one point of the square stays free; radius 0 leaves room for one stone and so yields
  // an empty opening.
  stones = std::min(stones, room - 1);
  std::uniform_int_distribution<int> coordinate(low, high);
  // Stones are drawn one at a time; a stone that is occupied, forbidden or makes five is drawn
  // again, and a position that cannot go on is started afresh.
  for (;;) {
    Board board;
    board.size = size;
    board.rule = rule;
    std::vector<Point> opening;
    int failures = 0;
    // With room 49, 196 failed draws end this attempt, and the outer loop begins again with an
    // empty board.
    while (static_cast<int>(opening.size()) < stones && failures < 4 * room) {
      // Braces evaluate their items from left to right, so x is drawn before y; as function
      // arguments the order would be open.
      const Point p{coordinate(random), coordinate(random)};
      const int colour = board.toMove();
      if (judgeMove(board, p.x, p.y, colour) != Verdict::Legal) {
        ++failures;
        continue;
      }
      board.place(p.x, p.y, colour);
      // The win is tested with the stone on the board, so a stone that makes five has to be taken
      // off again before the next draw.
      if (winsAt(board, p.x, p.y, colour)) {
        board.remove(p.x, p.y);
        ++failures;
        continue;
      }
      opening.push_back(p);
    }
    if (static_cast<int>(opening.size()) == stones) return opening;
  }
}

bool evaluationOf(const std::string& line, int& evaluation) {
  const std::string key = "Evaluation=";
  const size_t at = line.find(key);
  if (line.rfind("MESSAGE", 0) != 0 || at == std::string::npos) return false;
  char* end = nullptr;
  const char* digits = line.c_str() + at + key.size();
  const long value = std::strtol(digits, &end, 10);
  // strtol leaves `end` at the start when no number follows the key. `evaluation` is then
  // untouched and keeps its earlier value, so callers must look at the result first.
  if (end == digits) return false;
  evaluation = static_cast<int>(value);
  return true;
}

std::vector<std::vector<Point>> generateOpenings(const OpeningSearch& search,
                                                 const std::string& engineCommand,
                                                 std::FILE* log, std::string& error) {
  std::vector<std::vector<Point>> kept;
  EnginePipe engine(engineCommand, "");
  auto ask = [&](const std::string& line) { return engine.send(line); };
  // Waits for the reply line; `evaluated` tells whether a summary line gave the evaluation.
  bool evaluated = false;
  int evaluation = 0;
  auto reply = [&](std::string& line) {
    // One deadline covers the whole reply, so a stream of MESSAGE lines cannot extend the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(REPLY_MS);
    evaluated = false;
    for (;;) {
      if (engine.readLine(line, deadline) != EnginePipe::Read::Line) return false;
      if (line.rfind("MESSAGE", 0) != 0) return true;
      // evaluationOf stands before the || so that it runs on each MESSAGE line; the last figure of
      // a reply is the one that counts.
      evaluated = evaluationOf(line, evaluation) || evaluated;
    }
  };
  std::string line;
  if (!engine.started() || !ask("START " + std::to_string(search.size)) || !reply(line) ||
      line != "OK") {
    error = "the engine did not answer START " + std::to_string(search.size) + " with OK";
    return kept;
  }
  ask("INFO rule " + std::to_string(static_cast<int>(search.rule)));
  ask("INFO max_node " + std::to_string(search.maxNode));
  ask("INFO timeout_turn " + std::to_string(SAFETY_TURN_MS));
  // The filters draw nothing from this generator, so a change of margin or node limits leaves the
  // sequence of candidates as it was.
  std::mt19937_64 random(search.seed);
  std::uniform_int_distribution<int> stoneCount(search.minStones, search.maxStones);
  std::set<std::string> seen;
  const int wanted = search.count + search.trainCount;
  const bool playFilter = search.blackLow > 0 || search.blackHigh < 1;
  // Repeats and rejected candidates use up tries too. With the defaults 40 * 50 = 2000 tries are
  // allowed, after which fewer openings than wanted may come back.
  for (int tries = 0; tries < search.maxTriesPerOpening * wanted && static_cast<int>(kept.size()) < wanted;
       ++tries) {
    const std::vector<Point> opening =
        randomOpening(search.size, search.rule, stoneCount(random), search.radius, random);
    // 1. A position met before, or a turn or a mirror image of one, is no new opening.
    if (!seen.insert(symmetryKey(search.size, opening)).second) continue;
    // 2. The evaluation filter. Each candidate as a fresh game, so that no table entry of the
    // last one colours the figure.
    if (!ask("RESTART") || !reply(line)) break;
    ask("BOARD");
    // After three stones White is to move: 3 % 2 = 1, so stone 1 is sent as own (",1") and stones
    // 0 and 2 as the opponent's (",2").
    for (size_t i = 0; i < opening.size(); ++i) {
      // The engine is the side to move: its stones are those of that colour's parity.
      const bool own = (i % 2) == (opening.size() % 2);
      ask(std::to_string(opening[i].x) + "," + std::to_string(opening[i].y) + (own ? ",1" : ",2"));
    }
    ask("DONE");
    // The reply is the engine's move, which is not used; the search matters for the evaluation in
    // the MESSAGE lines before it.
    if (!reply(line) || !engine.running()) {
      error = "the engine ended";
      break;
    }
    // `evaluated` is needed because `evaluation` may still hold the figure of an earlier
    // candidate. The absolute value makes it irrelevant which side is to move.
    const bool even = evaluated && std::abs(evaluation) <= search.margin;
    // 3. The play filter, on what passed the first.
    double share = -1;
    if (even && playFilter) share = blackShareInPlay(search, engineCommand, opening);
    const bool balanced = even && (!playFilter || (share >= search.blackLow && share <= search.blackHigh));
    if (log) {
      std::fprintf(log, "%-40s %s", openingText(opening).c_str(),
                   evaluated ? std::to_string(evaluation).c_str() : "(no evaluation)");
      if (share >= 0) std::fprintf(log, ", Black %.0f%% in play", 100 * share);
      std::fprintf(log, "%s\n", balanced ? " kept" : "");
      std::fflush(log);
    }
    if (balanced) kept.push_back(opening);
  }
  engine.send("END");
  engine.waitEnd(Clock::now() + std::chrono::milliseconds(REPLY_MS));
  return kept;
}

int writeOpenings(const OpeningSearch& search, const std::string& engineCommand,
                  const std::string& path, const std::string& commandLine) {
  std::string error;
  const auto openings = generateOpenings(search, engineCommand, stderr, error);
  // An error discards the openings kept so far, and no file is written.
  if (!error.empty()) {
    std::fprintf(stderr, "zembrik-arena: %s\n", error.c_str());
    return 2;
  }
  // A shortage hits the training set first: with 50 and 100 wanted and 120 found, the test set has
  // 50 and the training set 70.
  const size_t testCount = std::min(openings.size(), static_cast<size_t>(search.count));
  char how[300];
  std::snprintf(how, sizeof how,
                "%dx%d %s: |Evaluation| <= %d at %lld nodes, then Black %.0f%%..%.0f%% in two games "
                "of %lld against %lld nodes; no two the same under the board's symmetries",
                search.size, search.size, ruleName(search.rule), search.margin,
                static_cast<long long>(search.maxNode), 100 * search.blackLow, 100 * search.blackHigh,
                static_cast<long long>(search.playNodes[0]), static_cast<long long>(search.playNodes[1]));
  auto write = [&](const std::string& file, size_t from, size_t to, const char* set) {
    std::ofstream out(file);
    out << "# " << to - from << " openings, " << set << ", " << how << "\n# made by: " << commandLine
        << "\n";
    for (size_t i = from; i < to; ++i) out << openingText(openings[i]) << "\n";
    std::printf("%zu openings written to %s\n", to - from, file.c_str());
    return static_cast<bool>(out);
  };
  bool ok = write(path, 0, testCount, search.trainFile.empty() ? "one set" : "the test set");
  // write() stands before `ok` so that the training file is written even when the first file
  // failed.
  if (!search.trainFile.empty())
    ok = write(search.trainFile, testCount, openings.size(), "the training set, apart from the test set") && ok;
  return ok ? 0 : 2;
}

}  // namespace arena
