#include "support/game_play.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "board/board.h"
#include "board/renju.h"
#include "decision/quick_move.h"
#include "decision/think_driver.h"
#include "engine_state.h"
#include "protocol/command_loop.h"
#include "protocol/random.h"
#include "protocol/settings.h"

QuietOutput::QuietOutput() {
  std::fflush(stdout);
  std::fflush(stderr);
  savedOut_ = dup(STDOUT_FILENO);
  savedErr_ = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  char name[] = "/tmp/zembrik-errors-XXXXXX";
  errFile_ = mkstemp(name);
  if (errFile_ >= 0) {
    unlink(name);
    dup2(errFile_, STDERR_FILENO);
  }
}

QuietOutput::~QuietOutput() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (savedOut_ >= 0) {
    dup2(savedOut_, STDOUT_FILENO);
    close(savedOut_);
  }
  if (savedErr_ >= 0) {
    dup2(savedErr_, STDERR_FILENO);
    close(savedErr_);
  }
  if (errFile_ >= 0) close(errFile_);
}

std::string QuietOutput::errors() const {
  std::fflush(stderr);
  std::string text;
  if (errFile_ < 0) return text;
  char buffer[4096];
  ssize_t n;
  for (off_t at = 0; (n = pread(errFile_, buffer, sizeof buffer, at)) > 0; at += n)
    text.append(buffer, static_cast<size_t>(n));
  return text;
}

GameRecord recordOf(int boardSize, const std::vector<std::pair<int, int>>& moves) {
  GameRecord record{};
  record.boardSize = boardSize;
  for (const auto& [x, y] : moves) record.gameRecord[record.recordLength++] = pointCode(x, y);
  return record;
}

BenchResult decideOnFreshThread(const GameRecord& record, int rule, int64_t nodeLimit) {
  BenchResult result{};
  std::thread think([&] { result = decideBenchMove(record, rule, nodeLimit); });
  think.join();
  return result;
}

std::pair<int, int> quickMoveOnFreshThread(const GameRecord& record, int rule) {
  engine.game = record;
  applyInfo("rule", rule);
  const Window window = loadWindow();
  int j = -1;
  std::thread think([&] { j = quickMove(); });
  think.join();
  return {window.x0 + j % window.size, window.y0 + j / window.size};
}

int renjuForbiddenKind(const GameRecord& record, int x, int y) {
  engine.game = record;
  applyInfo("rule", RULE_RENJU);
  const Window window = loadWindow();
  LineArrays lines;
  buildLineArrays(lines);
  return forbiddenKind(lines, x - window.x0, y - window.y0);
}

namespace {

constexpr int WIN_LENGTH = 5;

struct Grid {
  int size;
  int cell[MAX_BOARD_SIZE][MAX_BOARD_SIZE];  // [x][y]: +1, -1 or 0
};

// Length of the run of `colour` through (x, y) along (dx, dy), the stone at (x, y) included.
int runThrough(const Grid& g, int x, int y, int dx, int dy, int colour) {
  int length = 1;
  for (int sign : {1, -1})
    for (int k = 1;; ++k) {
      const int xx = x + sign * k * dx, yy = y + sign * k * dy;
      if (xx < 0 || yy < 0 || xx >= g.size || yy >= g.size || g.cell[xx][yy] != colour) break;
      ++length;
    }
  return length;
}

// The stone just placed at (x, y) wins: exactly five where the rule set asks for it (both
// colours under exactly five, the first player under Renju), five or more otherwise.
bool winsWith(const Grid& g, int x, int y, int colour, int rule) {
  const bool exact = rule == RULE_EXACT_FIVE || (rule == RULE_RENJU && colour == 1);
  constexpr int DIRECTION_STEPS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
  for (const auto& d : DIRECTION_STEPS) {
    const int length = runThrough(g, x, y, d[0], d[1], colour);
    if (exact ? length == WIN_LENGTH : length >= WIN_LENGTH) return true;
  }
  return false;
}

std::string pointText(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// The empty points where a stone of `colour` wins at once.
std::vector<std::pair<int, int>> fivePoints(Grid& g, int colour, int rule) {
  std::vector<std::pair<int, int>> points;
  for (int x = 0; x < g.size; ++x)
    for (int y = 0; y < g.size; ++y) {
      if (g.cell[x][y] != 0) continue;
      g.cell[x][y] = colour;
      if (winsWith(g, x, y, colour, rule)) points.emplace_back(x, y);
      g.cell[x][y] = 0;
    }
  return points;
}

}  // namespace

GameOutcome playGame(int boardSize, int rule, const std::vector<std::pair<int, int>>& opening,
                     Player first, Player second, int64_t nodeLimit) {
  QuietOutput quiet;
  GameOutcome outcome;
  GameRecord record = recordOf(boardSize, opening);
  Grid grid{};
  grid.size = boardSize;
  for (int i = 0; i < record.recordLength; ++i) {
    const auto [x, y] = opening[i];
    const int colour = i % 2 == 0 ? 1 : -1;
    grid.cell[x][y] = colour;
    if (winsWith(grid, x, y, colour, rule)) {
      outcome.fault = "the opening holds a five";
      return outcome;
    }
  }
  // As START does: the main thread's generator draws the keys of a new game.
  seedRandom(MAIN_THREAD_SEED);
  newGame();

  while (record.recordLength < boardSize * boardSize) {
    const int colour = record.recordLength % 2 == 0 ? 1 : -1;
    const Player player = colour == 1 ? first : second;
    int x, y;
    if (player == Player::Search) {
      const BenchResult r = decideOnFreshThread(record, rule, nodeLimit);
      x = r.x;
      y = r.y;
    } else {
      std::tie(x, y) = quickMoveOnFreshThread(record, rule);
    }
    const std::string where = "move " + std::to_string(record.recordLength + 1) + " at " +
                              pointText(x, y);
    if (x < 0 || y < 0 || x >= boardSize || y >= boardSize) {
      outcome.fault = where + " is off the board";
      break;
    }
    if (grid.cell[x][y] != 0) {
      outcome.fault = where + " is on an occupied point";
      break;
    }
    // What the move has to reckon with: its own fives in one and the opponent's.
    const auto ownFives = fivePoints(grid, colour, rule);
    const auto threats = fivePoints(grid, -colour, rule);
    const bool blocksTheOnlyThreat = threats.size() == 1 && threats[0] == std::pair{x, y};
    if (rule == RULE_RENJU && colour == 1) {
      // Never forbidden, not even when the only block of the opponent's five is: that loses at
      // once, while any legal move still wins if the opponent errs.
      const int kind = renjuForbiddenKind(record, x, y);
      if (kind != NOT_FORBIDDEN) {
        outcome.fault = where + " is forbidden to the first player (kind " + std::to_string(kind) + ")";
        break;
      }
    }
    // A five in one is never missed, and a lone five threat of the opponent is always stopped
    // unless the block is forbidden to the first player.
    if (ownFives.empty() && threats.size() == 1 && !blocksTheOnlyThreat &&
        !(rule == RULE_RENJU && colour == 1 &&
          renjuForbiddenKind(record, threats[0].first, threats[0].second) != NOT_FORBIDDEN)) {
      outcome.fault = where + " leaves the five at " + pointText(threats[0].first, threats[0].second);
      break;
    }
    record.gameRecord[record.recordLength++] = pointCode(x, y);
    grid.cell[x][y] = colour;
    const bool wins = winsWith(grid, x, y, colour, rule);
    if (!ownFives.empty() && !wins) {
      outcome.fault = where + " misses the five at " + pointText(ownFives[0].first, ownFives[0].second);
      break;
    }
    if (wins) {
      outcome.winner = colour;
      break;
    }
  }
  outcome.moves = record.recordLength;
  for (int i = 0; i < record.recordLength; ++i) {
    if (i > 0) outcome.record += ' ';
    outcome.record += pointText(pointCodeX(record.gameRecord[i]), pointCodeY(record.gameRecord[i]));
  }
  outcome.errors = quiet.errors();
  return outcome;
}
