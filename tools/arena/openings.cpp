#include "openings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine_pipe.h"

namespace arena {

namespace {

constexpr int REPLY_MS = 20000;
constexpr int64_t SAFETY_TURN_MS = 10000;  // the node limit ends the search well before this

}  // namespace

bool parseOpening(const std::string& line, std::vector<Point>& opening) {
  opening.clear();
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    if (word == "-" && opening.empty()) continue;
    Point p;
    if (!parsePoint(word, p)) return false;
    opening.push_back(p);
  }
  return true;
}

std::string openingText(const std::vector<Point>& opening) {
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
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<Point> opening;
    if (!parseOpening(line, opening)) {
      error = path + ":" + std::to_string(number) + ": not a list of x,y points";
      return false;
    }
    openings.push_back(opening);
  }
  if (openings.empty()) {
    error = path + " holds no opening";
    return false;
  }
  return true;
}

std::vector<Point> randomOpening(int size, Rule rule, int stones, int radius,
                                 std::mt19937_64& random) {
  const int centre = size / 2;
  const int low = std::max(0, centre - radius), high = std::min(size - 1, centre + radius);
  const int room = (high - low + 1) * (high - low + 1);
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
    while (static_cast<int>(opening.size()) < stones && failures < 4 * room) {
      const Point p{coordinate(random), coordinate(random)};
      const int colour = board.toMove();
      if (judgeMove(board, p.x, p.y, colour) != Verdict::Legal) {
        ++failures;
        continue;
      }
      board.place(p.x, p.y, colour);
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
  // Waits for the reply line; `seen` tells whether a summary line gave the evaluation.
  bool seen = false;
  int evaluation = 0;
  auto reply = [&](std::string& line) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(REPLY_MS);
    seen = false;
    for (;;) {
      if (engine.readLine(line, deadline) != EnginePipe::Read::Line) return false;
      if (line.rfind("MESSAGE", 0) != 0) return true;
      seen = evaluationOf(line, evaluation) || seen;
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
  std::mt19937_64 random(search.seed);
  std::uniform_int_distribution<int> stoneCount(search.minStones, search.maxStones);
  for (int tries = 0; tries < search.maxTries && static_cast<int>(kept.size()) < search.count;
       ++tries) {
    const std::vector<Point> opening =
        randomOpening(search.size, search.rule, stoneCount(random), search.radius, random);
    // Each candidate as a fresh game, so that no table entry of the last one colours the figure.
    if (!ask("RESTART") || !reply(line)) break;
    ask("BOARD");
    for (size_t i = 0; i < opening.size(); ++i) {
      // The engine is the side to move: its stones are those of that colour's parity.
      const bool own = (i % 2) == (opening.size() % 2);
      ask(std::to_string(opening[i].x) + "," + std::to_string(opening[i].y) + (own ? ",1" : ",2"));
    }
    ask("DONE");
    if (!reply(line) || !engine.running()) {
      error = "the engine ended";
      break;
    }
    const bool balanced = seen && std::abs(evaluation) <= search.margin;
    if (log)
      std::fprintf(log, "%-40s %s %s\n", openingText(opening).c_str(),
                   seen ? std::to_string(evaluation).c_str() : "(no evaluation)",
                   balanced ? "kept" : "");
    if (balanced) kept.push_back(opening);
  }
  engine.send("END");
  engine.waitEnd(Clock::now() + std::chrono::milliseconds(REPLY_MS));
  return kept;
}

}  // namespace arena
