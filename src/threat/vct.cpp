#include "threat/vct.h"

#include <algorithm>
#include <bit>

#include "AI/move_gen.h"
#include "AI/trans_table.h"
#include "board/patterns.h"
#include "control/stop.h"
#include "engine_state.h"

namespace {

// Memo size (a power of two) and the salts that tell its kinds of node apart.
inline constexpr size_t VCT_MEMO_ENTRIES = size_t{1} << 16;
inline constexpr uint64_t ATTACKER_SALT[2] = {0x6A09E667F3BCC909ull, 0xBB67AE8584CAA73Bull};
inline constexpr uint64_t DEFENDER_SALT = 0x3C6EF372FE94F82Bull;
// The stop flag is read every this many nodes (plus one).
inline constexpr int64_t STOP_CHECK_MASK = 1023;
// Attack order: threat level first, then the attacker's pair index there.
inline constexpr int LEVEL_ORDER = 128;

struct Candidate {
  int move;
  int order;
};

// What a scan of the points near the stones found for attacker a and defender d.
struct VctScan {
  int attackerFive;       // a point where a makes five, or -1
  int attackerFiveCount;  // 2 means two or more
  int defenderFive;
  int defenderFiveCount;
  bool attackerOpenFour;  // a has a point that makes an open four
  bool defenderFour;      // d has a point that makes a four or better
};

VctState& state() { return ctx().vct; }

bool forbiddenTo(int colour, int r, int c) {
  return colour == 1 && ctx().board.renjuRule != 0 && ctx().patterns.pointPair[0][r][c] == 0;
}

// 1. The scan; `list` (when given) receives the attacker's moves (at an attacker's node) or
//    the defender's answers to a three (at a defender's node).
enum class ListKind { NONE, ATTACKS, ANSWERS };

VctScan scan(ListKind kind, Candidate* list, int& count) {
  const VctState& v = state();
  const BoardState& b = ctx().board;
  const PatternState& pt = ctx().patterns;
  const int n = b.windowSize;
  const int a = colourIndex(v.attacker), d = colourIndex(-v.attacker);
  VctScan s{-1, 0, -1, 0, false, false};
  count = 0;
  uint32_t near[MAX_SIDE];
  uint32_t empty[MAX_SIDE];
  markNeighbourhood(near, empty);
  for (int c = 0; c < n; ++c) {
    for (uint32_t bits = empty[c]; bits != 0; bits &= bits - 1) {
      const int r = std::countr_zero(bits);
      const int j = pointIndex(r, c, n);
      const int al = pt.threatLevel[a][r][c];
      const int dl = pt.threatLevel[d][r][c];
      if (al == THREAT_FIVE) {
        if (s.attackerFiveCount == 0) s.attackerFive = j;
        s.attackerFiveCount = std::min(s.attackerFiveCount + 1, 2);
      }
      if (dl == THREAT_FIVE) {
        if (s.defenderFiveCount == 0) s.defenderFive = j;
        s.defenderFiveCount = std::min(s.defenderFiveCount + 1, 2);
      }
      if (al == THREAT_OPEN_FOUR) s.attackerOpenFour = true;
      if (dl >= THREAT_FOUR) s.defenderFour = true;
      if (kind == ListKind::ATTACKS && al >= THREAT_THREE) {
        list[count++] = {j, al * LEVEL_ORDER + pt.pointPair[a][r][c]};
      } else if (kind == ListKind::ANSWERS && (al >= THREAT_FOUR || dl >= THREAT_FOUR) &&
                 !forbiddenTo(-v.attacker, r, c)) {
        // The strongest answers first: the attacker's open-four points, then own fours.
        list[count++] = {j, al * LEVEL_ORDER + dl};
      }
    }
  }
  return s;
}

void sortCandidates(Candidate* list, int count) {
  std::sort(list, list + count, [](const Candidate& x, const Candidate& y) {
    return x.order != y.order ? x.order > y.order : x.move < y.move;
  });
}

// 2. Counting a node: false when the budget is spent or the search must stop.
bool enterNode() {
  VctState& v = state();
  if (v.stopped) return false;
  if (v.nodes >= v.budget || ((v.nodes & STOP_CHECK_MASK) == 0 && searchMustStop())) {
    v.stopped = true;
    return false;
  }
  ++v.nodes;
  return true;
}

VctEntry& memoSlot(uint64_t key) {
  VctState& v = state();
  return v.memo[key & (v.memo.size() - 1)];
}

void play(int colour, int x, PatternMark& mark) {
  VctState& v = state();
  placeStone(colour, x, mark);
  v.hash ^= zobristKey(colour, x);
}

void takeBack(int colour, int x, const PatternMark& mark) {
  takeStone(x, mark);
  state().hash ^= zobristKey(colour, x);
}

bool defend(int threes, int ply);

// The attacker to move, with `threes` open threes still to spend. Returns the winning move,
// or -1.
int attack(int threes, int ply) {
  VctState& v = state();
  if (!enterNode()) return -1;
  const uint64_t key = v.hash ^ ATTACKER_SALT[colourIndex(v.attacker)];
  VctEntry& e = memoSlot(key);
  if (e.key == key) {
    if (e.winAt <= threes && e.move >= 0) return e.move;
    if (e.failAt >= threes) return -1;
  }
  const int64_t cutsBefore = v.cuts;
  const int n = ctx().board.windowSize;

  Candidate list[MAX_POINTS];
  int count = 0;
  const VctScan s = scan(ListKind::ATTACKS, list, count);
  int win = -1;
  // 3. A five wins; two fives of the defender's lose; one must be blocked, and the defender's
  //    answer then faces whatever the attacker still threatens.
  if (s.attackerFive >= 0) return s.attackerFive;
  if (s.defenderFiveCount >= 2) return -1;
  if (s.defenderFiveCount == 1) {
    const auto [r, c] = windowPoint(s.defenderFive, n);
    if (forbiddenTo(v.attacker, r, c)) return -1;
    if (ply + 1 >= VCT_MAX_PLY) {
      ++v.cuts;
      return -1;
    }
    PatternMark mark;
    play(v.attacker, s.defenderFive, mark);
    const bool won = defend(threes, ply + 1);
    takeBack(v.attacker, s.defenderFive, mark);
    win = won ? s.defenderFive : -1;
  } else if (s.attackerOpenFour && !s.defenderFour) {
    // 4. An open four the defender cannot delay with a four of its own.
    for (int i = 0; i < count; ++i) {
      const auto [r, c] = windowPoint(list[i].move, n);
      if (ctx().patterns.threatLevel[colourIndex(v.attacker)][r][c] == THREAT_OPEN_FOUR) return list[i].move;
    }
  } else if (ply + 2 >= VCT_MAX_PLY) {
    ++v.cuts;
  } else {
    // 5. Every four, and every three while threes remain.
    sortCandidates(list, count);
    for (int i = 0; i < count && win < 0 && !v.stopped; ++i) {
      const int x = list[i].move;
      const bool four = list[i].order >= THREAT_FOUR * LEVEL_ORDER;
      if (!four && threes == 0) break;  // the list is sorted: only threes follow
      PatternMark mark;
      play(v.attacker, x, mark);
      const bool won = defend(four ? threes : threes - 1, ply + 1);
      takeBack(v.attacker, x, mark);
      if (won) win = x;
    }
  }
  // 6. The memo: a win holds for more threes, a failure nothing cut off for fewer.
  if (win >= 0 || (v.cuts == cutsBefore && !v.stopped)) {
    if (e.key != key) e = {key, VCT_UNKNOWN_WIN, -1, -1};
    if (win >= 0) {
      e.winAt = static_cast<int8_t>(std::min<int>(e.winAt, threes));
      e.move = static_cast<int16_t>(win);
    } else {
      e.failAt = static_cast<int8_t>(std::max<int>(e.failAt, threes));
    }
  }
  return win;
}

// The defender to move after an attacker's move. True when every answer loses.
bool defend(int threes, int ply) {
  VctState& v = state();
  if (!enterNode()) return false;
  const uint64_t key = v.hash ^ ATTACKER_SALT[colourIndex(v.attacker)] ^ DEFENDER_SALT;
  VctEntry& e = memoSlot(key);
  if (e.key == key) {
    if (e.winAt <= threes) return true;
    if (e.failAt >= threes) return false;
  }
  const int64_t cutsBefore = v.cuts;
  const int n = ctx().board.windowSize;

  Candidate list[MAX_POINTS];
  int count = 0;
  const VctScan s = scan(ListKind::ANSWERS, list, count);
  bool won;
  if (s.defenderFive >= 0) {
    won = false;  // the defender makes five first
  } else if (s.attackerFiveCount >= 2) {
    won = true;
  } else if (s.attackerFiveCount == 1) {
    // 1. The four's block, the only answer.
    const auto [r, c] = windowPoint(s.attackerFive, n);
    if (forbiddenTo(-v.attacker, r, c)) {
      won = true;
    } else if (ply + 1 >= VCT_MAX_PLY) {
      ++v.cuts;
      won = false;
    } else {
      PatternMark mark;
      play(-v.attacker, s.attackerFive, mark);
      won = attack(threes, ply + 1) >= 0;
      takeBack(-v.attacker, s.attackerFive, mark);
    }
  } else if (!s.attackerOpenFour) {
    won = false;  // the attack threatens nothing any more
  } else if (ply + 1 >= VCT_MAX_PLY) {
    ++v.cuts;
    won = false;
  } else {
    // 2. Every answer to the three must lose.
    sortCandidates(list, count);
    won = true;
    for (int i = 0; i < count && won && !v.stopped; ++i) {
      const int x = list[i].move;
      PatternMark mark;
      play(-v.attacker, x, mark);
      won = attack(threes, ply + 1) >= 0;
      takeBack(-v.attacker, x, mark);
    }
    if (v.stopped) won = false;
  }
  if (won || (v.cuts == cutsBefore && !v.stopped)) {
    if (e.key != key) e = {key, VCT_UNKNOWN_WIN, -1, -1};
    if (won)
      e.winAt = static_cast<int8_t>(std::min<int>(e.winAt, threes));
    else
      e.failAt = static_cast<int8_t>(std::max<int>(e.failAt, threes));
  }
  return won;
}

}  // namespace

void clearVctMemo() {
  VctState& v = state();
  if (v.memo.size() != VCT_MEMO_ENTRIES) v.memo.resize(VCT_MEMO_ENTRIES);
  std::fill(v.memo.begin(), v.memo.end(), VctEntry{0, VCT_UNKNOWN_WIN, -1, -1});
}

int vctSearch(int attacker, const VctLimits& limits, uint64_t positionHash) {
  VctState& v = state();
  if (v.memo.empty()) clearVctMemo();
  v.hash = positionHash;
  v.nodes = 0;
  v.budget = limits.nodes;
  v.cuts = 0;
  v.stopped = false;
  v.attacker = attacker;
  // Deepening by threes: the shortest attack is found first, and shallow failures fill the memo.
  int win = -1;
  for (int threes = 0; threes <= limits.threes && win < 0 && !v.stopped; ++threes) {
    v.cuts = 0;
    win = attack(threes, 0);
  }
  return win;
}
