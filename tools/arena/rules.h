#pragma once
// The referee's own rules of the game: where a stone may go, what wins, and the Renju forbidden
// points of the first player. Written apart from the engine's board code (and checked against it
// by a test) so that the referee does not judge the engine with the engine's own possible faults.
// Every function works on the Board it is given and nothing else, so games can run on threads.

#include <cstdint>
#include <string>

namespace arena {

inline constexpr int MIN_SIDE = 5;
inline constexpr int MAX_SIDE = 20;

// The INFO rule values.
enum class Rule { Free = 0, ExactFive = 1, Renju = 4 };

const char* ruleName(Rule rule);
// Parses "0", "1", "4" or "free", "exact", "renju"; false for anything else.
bool parseRule(const std::string& text, Rule& rule);

// Stone colours: the first player (black) opens.
inline constexpr int EMPTY = 0;
inline constexpr int BLACK = 1;
inline constexpr int WHITE = 2;

constexpr int opponent(int colour) { return BLACK + WHITE - colour; }

enum class Forbidden { None, DoubleThree, DoubleFour, Overline };
const char* forbiddenName(Forbidden kind);

struct Board {
  int size = 15;
  Rule rule = Rule::Free;
  int stones = 0;
  int8_t cell[MAX_SIDE][MAX_SIDE] = {};  // [x][y]

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size; }
  int at(int x, int y) const { return inside(x, y) ? cell[x][y] : -1; }
  bool full() const { return stones == size * size; }
  int toMove() const { return stones % 2 == 0 ? BLACK : WHITE; }
  void place(int x, int y, int colour) {
    cell[x][y] = static_cast<int8_t>(colour);
    ++stones;
  }
  void remove(int x, int y) {
    cell[x][y] = EMPTY;
    --stones;
  }
};

// True when `colour` needs exactly five: everyone under exactly-five, black under Renju.
bool needsExactFive(Rule rule, int colour);

// True when the stone of `colour` at (x, y) (on the board already) completes a winning line.
bool winsAt(const Board& board, int x, int y, int colour);

// Why a black stone at (x, y) is forbidden under Renju (None under the other rules, on a white
// stone, or when the stone makes five). The point may be empty or hold the black stone under
// test; the board is as found on return.
Forbidden forbiddenAt(Board& board, int x, int y);

// The verdict on one move of `colour` at (x, y) before it is placed.
enum class Verdict { Legal, OffBoard, Occupied, Forbidden };
Verdict judgeMove(Board& board, int x, int y, int colour, Forbidden* why = nullptr);

}  // namespace arena
