#pragma once
// Wins by threats checked the slow way, and the position set that keeps the search honest.
//
// A claimed win is played out: the attacker's moves come from the search, and after each the
// defender tries every empty point of the window it may play. The win holds when every such
// line ends in the attacker's five (an open four that the defender cannot answer with a four
// of its own counts as one).

#include <cstdint>
#include <string>
#include <vector>

#include "threat/vct.h"

namespace tune {

// Whether the side to move, `attacker`, wins against every answer, its moves found by
// vctSearch within `limits` at each turn. The pattern tables must be current; the undo log is
// opened here. `checks` counts the positions looked at.
bool winHoldsAgainstEveryAnswer(int attacker, const VctLimits& limits, int64_t& checks);

// One position of the set: the rule (INFO rule value), board size, the moves from the empty
// board (x, y), and whether the side to move wins by threats.
struct VctCase {
  int rule = 0;
  int size = 15;
  bool win = false;
  std::vector<std::pair<int, int>> moves;
};

// Line form: "free|exact|renju SIZE win|none x,y x,y ...". Returns false on a malformed line.
bool parseVctCase(const std::string& line, VctCase& out);
std::string formatVctCase(const VctCase& c);

// Loads the case onto the engine's board (whole board as the window) with current tables.
void loadVctCase(const VctCase& c);

}  // namespace tune
