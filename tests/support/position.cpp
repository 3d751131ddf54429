/*
 * Turns text pictures into the engine state reached through ctx(): a whole position with its rule
 * flags, or a single line buffer.
 */
#include "support/position.h"

#include "board/patterns.h"
#include "engine_state.h"

// Both flags are rewritten on each call, so a rule from an earlier position cannot linger; Free
// clears both.
void setRule(Rule rule) {
  ctx().board.exactFiveRule = rule == Rule::ExactFive ? 1 : 0;
  ctx().board.renjuRule = rule == Rule::Renju ? 1 : 0;
}

namespace {
int cellValue(char ch) {
  switch (ch) {
    case 'X': return 1;
    case 'O': return -1;
    case '#': return OFF_BOARD;
    default: return 0;
  }
}
}  // namespace

void loadPosition(const std::vector<std::string>& rows, Rule rule) {
  setRule(rule);
  BoardState& b = ctx().board;
  const int n = static_cast<int>(rows.size());
  for (int& cell : b.board) cell = 0;
  b.windowSize = n;
  b.xOffset = 0;
  b.yOffset = 0;
  clearWindow();
  int stones = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int v = cellValue(rows[r][c]);
      b.board[boardIndex(r, c)] = v;
      stones += v != 0;
    }
  b.stoneCount = stones;
  // Comes last, when cells, window and rule flags already describe the new position.
  updatePatterns();
}

LineBuffer makeLine(const std::string& cells) {
  const int n = static_cast<int>(cells.size());
  ctx().board.windowSize = n;
  LineBuffer out{};
  // Slots beyond the picture stay OFF_BOARD, which closes the line at both ends.
  for (int& v : out.cells) v = OFF_BOARD;
  for (int q = 0; q < n; ++q) out.at(q) = cellValue(cells[q]);
  return out;
}
