/*
 * Plays claimed threat wins out against the defender's replies, and converts test positions
 * between text lines and the engine's board. The play-out recurses: holds takes one attacking move
 * from vctSearch, tries the defender's answers to it, and calls itself for each one that tally
 * cannot settle. Stones are placed and taken back on the shared board, so each level must leave it
 * as it found it.
 */
#include "vct_check.h"

#include <sstream>
#include <unordered_set>

#include "AI/trans_table.h"
#include "board/patterns.h"
#include "engine_state.h"
#include "positions.h"

namespace tune {

namespace {

struct Tally {
  int attackerFives = 0;
  bool attackerOpenFour = false;
  bool defenderFour = false;
};

Tally tally(int attacker) {
  const BoardState& b = ctx().board;
  const PatternState& pt = ctx().patterns;
  const int n = b.windowSize;
  const int a = colourIndex(attacker), d = colourIndex(-attacker);
  Tally t;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      if (b.board[boardIndex(r, c)] != 0) continue;
      if (pt.threatLevel[a][r][c] == THREAT_FIVE) ++t.attackerFives;
      if (pt.threatLevel[a][r][c] == THREAT_OPEN_FOUR) t.attackerOpenFour = true;
      if (pt.threatLevel[d][r][c] >= THREAT_FOUR) t.defenderFour = true;
    }
  return t;
}

// When renjuRule is set, colour 1 may not use an empty point whose pair index is 0, unless that
// point makes five.
bool playableBy(int colour, int r, int c) {
  const BoardState& b = ctx().board;
  if (b.board[boardIndex(r, c)] != 0) return false;
  return !(colour == 1 && b.renjuRule != 0 && ctx().patterns.pointPair[0][r][c] == 0 &&
           ctx().patterns.threatLevel[0][r][c] != THREAT_FIVE);
}

bool holds(int attacker, const VctLimits& limits, int64_t& checks,
           std::unordered_set<uint64_t>& proven) {
  ++checks;
  const int x = vctSearch(attacker, limits, computePositionHash());
  // A negative result means no win was found within the limits, which fails the whole claim.
  if (x < 0) return false;
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  const auto [xr, xc] = windowPoint(x, n);
  if (ctx().patterns.threatLevel[colourIndex(attacker)][xr][xc] == THREAT_FIVE) return true;
  PatternMark attackMark;
  placeStone(attacker, x, attackMark);
  bool ok = true;
  // A single failing answer ends the loop; if the defender has no playable point at all, ok stays
  // true and the win holds.
  for (int j = 0; j < n * n && ok; ++j) {
    const auto [r, c] = windowPoint(j, n);
    if (!playableBy(-attacker, r, c)) continue;
    if (ctx().patterns.threatLevel[colourIndex(-attacker)][r][c] == THREAT_FIVE) {
      ok = false;  // the defender makes five
      break;
    }
    PatternMark mark;
    placeStone(-attacker, j, mark);
    // Different move orders can reach the same position, so one already proven is not searched
    // again. Failures need no entry, since the first one ends the whole check.
    const uint64_t key = computePositionHash();
    if (proven.count(key) == 0) {
      const Tally t = tally(attacker);
      // The attacker is to move here, so a five point wins at once. An open four point is enough
      // only while the defender has no point of level four or higher; otherwise the search must go
      // on.
      ok = t.attackerFives > 0 || (t.attackerOpenFour && !t.defenderFour) ||
           holds(attacker, limits, checks, proven);
      if (ok) proven.insert(key);
    }
    takeStone(j, mark);
  }
  // Stones come off in reverse order of placing, and this line is reached after a failure too.
  takeStone(x, attackMark);
  return ok;
}

}  // namespace

bool winHoldsAgainstEveryAnswer(int attacker, const VctLimits& limits, int64_t& checks) {
  const PatternUndoScope scope;
  // Entries hold only for this attacker and these limits, so the set lasts for one call.
  std::unordered_set<uint64_t> proven;
  return holds(attacker, limits, checks, proven);
}

bool parseVctCase(const std::string& line, VctCase& out) {
  std::istringstream in(line);
  std::string rule, result;
  out = VctCase{};
  if (!(in >> rule >> out.size >> result)) return false;
  if (rule == "free") out.rule = 0;
  else if (rule == "exact") out.rule = 1;
  else if (rule == "renju") out.rule = 4;
  else return false;
  if (result != "win" && result != "none") return false;
  if (out.size < 5 || out.size > MAX_SIDE) return false;
  out.win = result == "win";
  std::string move;
  while (in >> move) {
    int x = 0, y = 0;
    char comma = 0;
    std::istringstream m(move);
    // Coordinates count from 0, so on size 15 the move 14,0 is accepted and 15,0 makes the line
    // malformed.
    if (!(m >> x >> comma >> y) || comma != ',' || x < 0 || y < 0 || x >= out.size || y >= out.size)
      return false;
    out.moves.emplace_back(x, y);
  }
  return !out.moves.empty();
}

// Rule 1, size 15, a win and the moves (7,7) and (8,8) give "exact 15 win 7,7 8,8", which
// parseVctCase reads back.
std::string formatVctCase(const VctCase& c) {
  std::string line = c.rule == 4 ? "renju" : c.rule == 1 ? "exact" : "free";
  line += ' ' + std::to_string(c.size) + (c.win ? " win" : " none");
  for (const auto& [x, y] : c.moves) line += ' ' + std::to_string(x) + ',' + std::to_string(y);
  return line;
}

void loadVctCase(const VctCase& c) {
  SgfGame game;
  game.size = c.size;
  game.rule = c.rule;
  game.moves = c.moves;
  loadGamePosition(game, static_cast<int>(c.moves.size()));
}

}  // namespace tune
