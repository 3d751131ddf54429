#include "rules.h"

namespace arena {

namespace {

constexpr int FIVE = 5;
constexpr int FOUR = 4;
constexpr int DIRECTIONS = 4;
constexpr int DX[DIRECTIONS] = {1, 0, 1, 1};
constexpr int DY[DIRECTIONS] = {0, 1, 1, -1};
// A completion point of a four lies at most this far from any of its stones.
constexpr int REACH = 4;

// The run of `colour` through (x, y) in one direction: its ends as offsets from (x, y).
struct Run {
  int from;
  int to;
  int length() const { return to - from + 1; }
};

Run runThrough(const Board& b, int x, int y, int d, int colour) {
  Run run{0, 0};
  while (b.at(x + DX[d] * (run.from - 1), y + DY[d] * (run.from - 1)) == colour) --run.from;
  while (b.at(x + DX[d] * (run.to + 1), y + DY[d] * (run.to + 1)) == colour) ++run.to;
  return run;
}

bool isFiveRun(int length, bool exact) { return exact ? length == FIVE : length >= FIVE; }

// Black's fives at (x, y) under Renju are exact ones (the stone is on the board).
bool blackFiveAt(const Board& b, int x, int y) {
  for (int d = 0; d < DIRECTIONS; ++d)
    if (runThrough(b, x, y, d, BLACK).length() == FIVE) return true;
  return false;
}

// Whether an empty point would give black an exact five in any direction.
bool blackFiveIfPlayed(Board& b, int x, int y) {
  b.place(x, y, BLACK);
  const bool five = blackFiveAt(b, x, y);
  b.remove(x, y);
  return five;
}

// Black's fours through (x, y) in direction d: each empty point within reach that completes an
// exact five holding (x, y) names a four by the four stones that stay; two points naming the same
// stones (.XXXX.) are one four, different stones (X.XXX.X) two.
int fourCount(Board& b, int x, int y, int d) {
  uint32_t stoneSets[2 * REACH];
  int count = 0;
  for (int k = -REACH; k <= REACH; ++k) {
    const int ex = x + DX[d] * k, ey = y + DY[d] * k;
    if (k == 0 || b.at(ex, ey) != EMPTY) continue;
    b.place(ex, ey, BLACK);
    const Run run = runThrough(b, ex, ey, d, BLACK);
    b.remove(ex, ey);
    // The run is measured from the completion point; it must reach (x, y) and be exactly five.
    if (run.length() != FIVE || k + run.from > 0 || k + run.to < 0) continue;
    uint32_t stones = 0;
    for (int i = run.from; i <= run.to; ++i)
      if (i != 0) stones |= 1u << (k + i + 2 * REACH);
    bool known = false;
    for (int s = 0; s < count; ++s) known = known || stoneSets[s] == stones;
    if (!known) stoneSets[count++] = stones;
  }
  return count;
}

// After black at (x, y) and (ex, ey): is there a straight four .XXXX. through both, each end
// completing an exact five?
bool straightFour(const Board& b, int x, int y, int d) {
  const Run run = runThrough(b, x, y, d, BLACK);
  if (run.length() != FOUR) return false;
  auto at = [&](int k) { return b.at(x + DX[d] * k, y + DY[d] * k); };
  return at(run.from - 1) == EMPTY && at(run.to + 1) == EMPTY && at(run.from - 2) != BLACK &&
         at(run.to + 2) != BLACK;
}

// A real three of black through (x, y) in direction d: some empty point of the line turns it
// into a straight four, and black may play that point without it being forbidden or a five.
bool realThree(Board& b, int x, int y, int d) {
  for (int k = -(FOUR - 1); k <= FOUR - 1; ++k) {
    const int ex = x + DX[d] * k, ey = y + DY[d] * k;
    if (k == 0 || b.at(ex, ey) != EMPTY) continue;
    b.place(ex, ey, BLACK);
    const Run run = runThrough(b, x, y, d, BLACK);
    const bool makesStraightFour =
        k >= run.from && k <= run.to && straightFour(b, x, y, d);
    b.remove(ex, ey);
    if (makesStraightFour && !blackFiveIfPlayed(b, ex, ey) &&
        forbiddenAt(b, ex, ey) == Forbidden::None)
      return true;
  }
  return false;
}

}  // namespace

const char* ruleName(Rule rule) {
  switch (rule) {
    case Rule::Free: return "free-style";
    case Rule::ExactFive: return "exactly five";
    case Rule::Renju: return "Renju";
  }
  return "?";
}

bool parseRule(const std::string& text, Rule& rule) {
  if (text == "0" || text == "free") rule = Rule::Free;
  else if (text == "1" || text == "exact") rule = Rule::ExactFive;
  else if (text == "4" || text == "renju") rule = Rule::Renju;
  else return false;
  return true;
}

const char* forbiddenName(Forbidden kind) {
  switch (kind) {
    case Forbidden::None: return "not forbidden";
    case Forbidden::DoubleThree: return "double three";
    case Forbidden::DoubleFour: return "double four";
    case Forbidden::Overline: return "overline";
  }
  return "?";
}

bool needsExactFive(Rule rule, int colour) {
  return rule == Rule::ExactFive || (rule == Rule::Renju && colour == BLACK);
}

bool winsAt(const Board& board, int x, int y, int colour) {
  const bool exact = needsExactFive(board.rule, colour);
  for (int d = 0; d < DIRECTIONS; ++d)
    if (isFiveRun(runThrough(board, x, y, d, colour).length(), exact)) return true;
  return false;
}

Forbidden forbiddenAt(Board& board, int x, int y) {
  // 1. Only black under Renju is restricted, and only on its own or an empty point.
  if (board.rule != Rule::Renju || board.at(x, y) == WHITE) return Forbidden::None;
  const bool placed = board.at(x, y) == EMPTY;
  if (placed) board.place(x, y, BLACK);

  // 2. A five wins whatever else the stone makes; then double four, double three, overline.
  Forbidden kind = Forbidden::None;
  if (!blackFiveAt(board, x, y)) {
    int fours = 0, threes = 0;
    bool overline = false;
    for (int d = 0; d < DIRECTIONS; ++d) {
      fours += fourCount(board, x, y, d);
      overline = overline || runThrough(board, x, y, d, BLACK).length() > FIVE;
    }
    if (fours >= 2) {
      kind = Forbidden::DoubleFour;
    } else {
      // The nested tests are the expensive part: stop as soon as two threes are found.
      for (int d = 0; d < DIRECTIONS && threes < 2; ++d) threes += realThree(board, x, y, d);
      if (threes >= 2) kind = Forbidden::DoubleThree;
      else if (overline) kind = Forbidden::Overline;
    }
  }

  // 3. Leave the board as it was.
  if (placed) board.remove(x, y);
  return kind;
}

Verdict judgeMove(Board& board, int x, int y, int colour, Forbidden* why) {
  if (!board.inside(x, y)) return Verdict::OffBoard;
  if (board.at(x, y) != EMPTY) return Verdict::Occupied;
  if (colour == BLACK && board.rule == Rule::Renju) {
    const Forbidden kind = forbiddenAt(board, x, y);
    if (why) *why = kind;
    if (kind != Forbidden::None) return Verdict::Forbidden;
  }
  return Verdict::Legal;
}

}  // namespace arena
