#pragma once
// Whole games played in-process: the move decision (or the one-ply chooser) on the engine's
// global state, each move on a fresh thread as the engine thinks, with the referee's checks
// (on the board, on an empty point, no forbidden point for the first player under Renju) and
// the winner by the rule set's five.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench_positions.h"
#include "protocol/game_record.h"

// The INFO rule values of the three rule sets.
inline constexpr int RULE_FREE = 0;
inline constexpr int RULE_EXACT_FIVE = 1;
inline constexpr int RULE_RENJU = 4;

// Sends standard output to /dev/null (the in-process move decision prints its MESSAGE lines)
// and standard error to a temporary file while it lives; `errors()` returns what was written
// to standard error so far (internal-check reports land there).
class QuietOutput {
 public:
  QuietOutput();
  ~QuietOutput();
  QuietOutput(const QuietOutput&) = delete;
  QuietOutput& operator=(const QuietOutput&) = delete;
  std::string errors() const;

 private:
  int savedOut_ = -1;
  int savedErr_ = -1;
  int errFile_ = -1;
};

// A record of the given moves (board coordinates, playing order).
GameRecord recordOf(int boardSize, const std::vector<std::pair<int, int>>& moves);

// The whole move decision on a fresh thread, as a think runs: its generator starts afresh.
BenchResult decideOnFreshThread(const GameRecord& record, int rule, int64_t nodeLimit);

// The one-ply chooser on the record, the window loaded as a think loads it, on a fresh thread;
// board coordinates.
std::pair<int, int> quickMoveOnFreshThread(const GameRecord& record, int rule);

// Why the first player's stone at (x, y) is forbidden under Renju (0 when it is not), on the
// position of the record.
int renjuForbiddenKind(const GameRecord& record, int x, int y);

enum class Player { Search, Quick };

struct GameOutcome {
  int winner = 0;      // +1 first player, -1 second player, 0 full board
  int moves = 0;       // stones on the board at the end, the opening included
  std::string fault;   // empty, or what went wrong (illegal move, opening with a five)
  std::string errors;  // what the engine wrote to standard error during the game
  std::string record;  // the moves as "x,y x,y ...", for failure messages
};

// Plays a game from the opening to a win or a full board. The game starts as after START:
// the main thread's generator reseeded, fresh keys and an empty table.
GameOutcome playGame(int boardSize, int rule, const std::vector<std::pair<int, int>>& opening,
                     Player first, Player second, int64_t nodeLimit);
