#pragma once
// Search for a win by continuous threats: every attacker move makes a four or an open three, and
// the defender answers each with every move that could stop it. Played on the pattern tables,
// which must be current, inside an open pattern undo log.
//
// Answers: to a four, its block (a point forbidden to the defender is no answer, and then the
// four wins). To a three, every point where the attacker would make a four or better (the
// points that stop an open four, the inner ones and both ends among them) and every four of the
// defender's own. A four of the defender's is blocked by the attacker, and the attack goes on
// only while its threat still stands. Forbidden points count for the first player under Renju
// through the tables: no threat level there, so such a point is no attack and no answer, and a
// three that could grow only through one is no threat. Fives and overlines follow the rule in
// force, as the tables read them.

#include <cstdint>
#include <vector>

#include "board/board.h"

// The limits of one call: how many open threes a winning line may use (fours cost nothing) and
// how many nodes it may visit.
struct VctLimits {
  int threes;
  int64_t nodes;
};

// A memo entry: the position (with the attacker and the kind of node) and what is known of it,
// for any number of threes: a win with winAt or more, no win with failAt or fewer.
struct VctEntry {
  uint64_t key;
  int8_t winAt;   // VCT_UNKNOWN_WIN when no win is known
  int8_t failAt;  // -1 when no failure is known
  int16_t move;   // the winning attack of an attacker's node, or -1
};
inline constexpr int8_t VCT_UNKNOWN_WIN = 127;

// Deepest line of a call, in plies; deeper lines count as cut off.
inline constexpr int VCT_MAX_PLY = 60;

struct VctState {
  std::vector<VctEntry> memo;  // direct-mapped, sized on first use
  uint64_t hash = 0;           // the position's key as the search plays
  int64_t nodes = 0;           // nodes of the running call
  int64_t budget = 0;
  int64_t cuts = 0;            // lines cut off by the budget or the ply bound
  bool stopped = false;        // the budget is spent or the search was told to stop
  int attacker = 0;
};

// The attacker's first move of a win by threats within the limits, or -1. `positionHash` keys
// the memo: any hash of the position's stones that changes by zobristKey per stone.
int vctSearch(int attacker, const VctLimits& limits, uint64_t positionHash);

// Forgets every memo entry (a new position family: another rule or board size, a new game).
void clearVctMemo();
