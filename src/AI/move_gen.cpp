#include "AI/move_gen.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <utility>

#include "AI/trans_table.h"
#include "board/threats.h"
#include "control/stop.h"
#include "engine_state.h"
#include "internal_check.h"

namespace {

struct Offset {
  int dr;
  int dc;
};

// The neighbourhood of a stone: the 8 points at distance 1, the ring of 16 at distance 2 and
// the 8 points at distance 3 along the four lines.
inline constexpr Offset NEIGHBOUR_OFFSETS[NEIGHBOUR_OFFSET_COUNT] = {
    {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1},
    {-2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2}, {-1, -2}, {-1, 2}, {0, -2},
    {0, 2},   {1, -2},  {1, 2},  {2, -2}, {2, -1}, {2, 0},  {2, 1},  {2, 2},
    {-3, -3}, {-3, 0},  {-3, 3}, {0, -3}, {0, 3},  {3, -3}, {3, 0},  {3, 3},
};

// The neighbourhood as column masks (bit r for row r): a stone's column is spread along the
// rows by SAME_COLUMN_ROWS, the columns one and two away by NEAR_COLUMN_ROWS, the columns three
// away by FAR_COLUMN_ROWS. The masks hold row offsets dr + 3.
inline constexpr int SPREAD_CENTRE = 3;
inline constexpr uint32_t SAME_COLUMN_ROWS = 0b1110111;  // dr = -3..-1, 1..3
inline constexpr uint32_t NEAR_COLUMN_ROWS = 0b0111110;  // dr = -2..2
inline constexpr uint32_t FAR_COLUMN_ROWS = 0b1001001;   // dr = -3, 0, 3

// Row offsets of NEIGHBOUR_OFFSETS whose column offset is dc, as a mask of dr + 3.
constexpr uint32_t rowsAtColumnOffset(int dc) {
  uint32_t rows = 0;
  for (const Offset o : NEIGHBOUR_OFFSETS)
    if (o.dc == dc) rows |= 1u << (o.dr + SPREAD_CENTRE);
  return rows;
}
static_assert(rowsAtColumnOffset(0) == SAME_COLUMN_ROWS && rowsAtColumnOffset(1) == NEAR_COLUMN_ROWS &&
              rowsAtColumnOffset(-1) == NEAR_COLUMN_ROWS && rowsAtColumnOffset(2) == NEAR_COLUMN_ROWS &&
              rowsAtColumnOffset(-2) == NEAR_COLUMN_ROWS && rowsAtColumnOffset(3) == FAR_COLUMN_ROWS &&
              rowsAtColumnOffset(-3) == FAR_COLUMN_ROWS);

// A column of stones moved dr rows along.
constexpr uint32_t shiftRows(uint32_t stones, int dr) { return dr >= 0 ? stones << dr : stones >> -dr; }

// A column of stones spread along the rows by the offsets in `rows` (a mask of dr + 3), one
// shift per offset written out.
template <uint32_t rows, int... k>
inline uint32_t spreadRowsBy(uint32_t stones, std::integer_sequence<int, k...>) {
  return (0u | ... | ((rows >> k) & 1u ? shiftRows(stones, k - SPREAD_CENTRE) : 0u));
}
template <uint32_t rows>
inline uint32_t spreadRows(uint32_t stones) {
  return spreadRowsBy<rows>(stones, std::make_integer_sequence<int, 2 * SPREAD_CENTRE + 1>{});
}

// The freedom count reads the packed lines of the pattern tables (two bits a cell, see
// PatternState::lineCells) and walks up to FREEDOM_REACH cells each way along the four lines.
inline constexpr int FREEDOM_REACH = 4;
inline constexpr int PACKED_LINE_BITS = 64;
inline constexpr uint64_t CELL_LOW_BITS = 0x5555555555555555;
// A stop put FREEDOM_REACH cells past the first cell of a ray, ahead and behind, so that a
// count never exceeds the reach.
inline constexpr uint64_t AHEAD_LIMIT = uint64_t{1} << (PACKED_CELL_BITS * FREEDOM_REACH);
inline constexpr uint64_t BEHIND_LIMIT = uint64_t{1} << (PACKED_LINE_BITS - 2 - PACKED_CELL_BITS * FREEDOM_REACH);

// Boosts and penalties of the list building.
inline constexpr int OPEN_THREE_DEFENCE_BOOST = 10000;
inline constexpr int OUTSIDE_ROOT_FILTER_PENALTY = 5000;
inline constexpr int OPEN_FOUR_ANSWER_BOOST = 3000;
inline constexpr int OPEN_FOUR_IGNORE_PENALTY = 5000;
inline constexpr int HASH_MOVE_KEY = 100;

// Move score bands: ordinary scores are listed with key s - PROVEN_BASE (always negative);
// the bands above the immediate win are a reserved encoding of proven values.
inline constexpr int IMMEDIATE_WIN_MIN = 500000;
inline constexpr int IMMEDIATE_WIN_MAX = 49999999;
inline constexpr int SKIPPED_BAND_MIN = 100000000;
inline constexpr int SKIPPED_BAND_MAX = 299985000;
inline constexpr int PROVEN_BAND_MIN = 300015000;
inline constexpr int PROVEN_BASE = 300000000;

inline constexpr int ABORTED_ROOT_SCORE = -20000;
inline constexpr int ROOT_FILTER_CHECK_LINE = 1007;

// The cells of a packed line where a ray of `mover`'s freedom stops, one bit at the low bit of
// each cell: with +1 to move, the -1 stones (3) and the outside (2) have the high bit set; with
// -1 to move, the +1 stones (1) and the outside (2) have exactly one bit set.
uint64_t rayStops(uint64_t line, int mover) {
  const uint64_t high = (line >> 1) & CELL_LOW_BITS;
  const uint64_t low = line & CELL_LOW_BITS;
  return mover == 1 ? high : high ^ low;
}

// Freedom of point j: 1 for the point, plus along each of the eight rays the cells before the
// first opponent stone or the window's edge, at most FREEDOM_REACH. The packed lines are those
// of the node's own update, or of a child's that ended without putting them back; such a child
// only added a stone of the mover, which counts like an empty cell, so the count is the node's.
int freedomOf(const MoveGenFrame& frame, int j) {
  const int n = ctx().board.windowSize;
  const auto [r, c] = windowPoint(j, n);
  int freedom = 1;
  for (int d = 0; d < DIRECTIONS; ++d) {
    const LinePosition lp = linePosition(d, r, c, n);
    const uint64_t stops = rayStops(packedLine(ctx().patterns, d, lp.line), frame.mover);
    const int shift = packedShift(lp.position);
    // The margins read as outside, so both words hold a stop.
    const uint64_t ahead = (stops >> (shift + PACKED_CELL_BITS)) | AHEAD_LIMIT;
    const uint64_t behind = (stops << (PACKED_LINE_BITS - shift)) | BEHIND_LIMIT;
    freedom += std::countr_zero(ahead) / PACKED_CELL_BITS + std::countl_zero(behind) / PACKED_CELL_BITS;
  }
  return freedom;
}

int cachedFreedom(MoveGenFrame& frame, int j) {
  if (frame.freedom[j] == 0) frame.freedom[j] = freedomOf(frame, j);
  return frame.freedom[j];
}

// First list position of the greatest sort key.
int bestListPosition(const MoveGenFrame& frame) {
  int best = 0;
  for (int i = 1; i < frame.count; ++i)
    if (frame.listKey[i] > frame.listKey[best]) best = i;
  return best;
}

// The empty points of the neighbourhood in point index order, with their move scores and the
// mover's threat levels there (0 where the score is not positive).
struct Candidates {
  int move[MAX_POINTS];
  int score[MAX_POINTS];
  int level[MAX_POINTS];
  int count;
};

// Adds the defence boost to the points that stop the opponent's open three next to q (the
// opponent's open-four point); the first line with such a three decides. A point outside the
// neighbourhood is never listed, so its boost goes nowhere.
void boostOpenThreeDefence(Candidates& candidates, int mover, int q) {
  const int n = ctx().board.windowSize;
  const int opponent = -mover;
  const auto [r, c] = windowPoint(q, n);
  for (int d = 0; d < DIRECTIONS; ++d) {
    LineBuffer line;
    const int pos = boardLineThrough(d, r, c, line);
    uint32_t points = 0;
    if (line.at(pos + 1) == opponent)
      points = findOpenThree(line, pos + 1);
    else if (line.at(pos - 1) == opponent)
      points = findOpenThree(line, pos - 1);
    else
      continue;
    if (points == 0) continue;
    const int* const first = candidates.move;
    const int* const last = candidates.move + candidates.count;
    for (int k = 0; k < pointListSize(points); ++k) {
      const int j = pointIndexOnLine(d, r, c, pointListAt(points, k), n);
      const int* const at = std::lower_bound(first, last, j);
      if (at != last && *at == j) candidates.score[at - first] += OPEN_THREE_DEFENCE_BOOST;
    }
    return;
  }
}

// Selection: the first steps scan the rest of the list, which suits the many nodes that stop
// after their first move; from step SORTED_SELECTION_FROM on, the rest is sorted by key once and
// each step takes the head of the order, looking at positions only among equal keys. The search
// selects the moves after its first two in bursts of several, so the sort soon pays.
inline constexpr int SORTED_SELECTION_FROM = 2;
// An order entry: the key, turned unsigned with its order kept, above the move.
inline constexpr int ORDER_KEY_SHIFT = 32;
inline constexpr uint32_t ORDER_KEY_BIAS = 0x80000000u;
inline constexpr uint64_t ORDER_MOVE_MASK = 0xFFFFFFFFu;

uint64_t orderEntry(int key, int move) {
  return uint64_t{static_cast<uint32_t>(key) ^ ORDER_KEY_BIAS} << ORDER_KEY_SHIFT | static_cast<uint32_t>(move);
}
int orderMove(uint64_t entry) { return static_cast<int>(entry & ORDER_MOVE_MASK); }
uint32_t orderKey(uint64_t entry) { return static_cast<uint32_t>(entry >> ORDER_KEY_SHIFT); }

// One pass over positions i..count-1; freedom only where a key ties the best so far.
int selectByScan(MoveGenFrame& frame, int i) {
  int best = i;
  int bestKey = frame.listKey[i];
  int bestFreedom = 0;  // not needed yet
  for (int k = i + 1; k < frame.count; ++k) {
    const int key = frame.listKey[k];
    if (key < bestKey) continue;
    if (key > bestKey) {
      best = k;
      bestKey = key;
      bestFreedom = 0;
      continue;
    }
    if (bestFreedom == 0) bestFreedom = cachedFreedom(frame, frame.listMove[best]);
    const int freedom = cachedFreedom(frame, frame.listMove[k]);
    if (freedom > bestFreedom) {
      best = k;
      bestFreedom = freedom;
    }
  }
  std::swap(frame.listMove[i], frame.listMove[best]);
  std::swap(frame.listKey[i], frame.listKey[best]);
  return frame.listMove[i];
}

// Sorts positions i..count-1 into frame.keyOrder, greatest key first, and notes where each of
// their moves sits in the list.
void sortRest(MoveGenFrame& frame, int i) {
  for (int k = i; k < frame.count; ++k) {
    frame.keyOrder[k] = orderEntry(frame.listKey[k], frame.listMove[k]);
    frame.listPosition[frame.listMove[k]] = static_cast<int16_t>(k);
  }
  std::sort(frame.keyOrder + i, frame.keyOrder + frame.count, std::greater<>());
}

// The order's entries from SORTED_SELECTION_FROM to i-1 are the moves the sorted steps took, so
// the head of the rest is at i;
// among the entries that share its key, the greatest freedom and then the earliest list
// position wins, as in the scan.
int selectFromOrder(MoveGenFrame& frame, int i) {
  const uint32_t key = orderKey(frame.keyOrder[i]);
  if (i + 1 < frame.count && orderKey(frame.keyOrder[i + 1]) == key) {
    int chosen = i;
    int move = orderMove(frame.keyOrder[i]);
    int bestFreedom = cachedFreedom(frame, move);
    int bestPosition = frame.listPosition[move];
    for (int t = i + 1; t < frame.count && orderKey(frame.keyOrder[t]) == key; ++t) {
      move = orderMove(frame.keyOrder[t]);
      const int freedom = cachedFreedom(frame, move);
      const int position = frame.listPosition[move];
      if (freedom > bestFreedom || (freedom == bestFreedom && position < bestPosition)) {
        chosen = t;
        bestFreedom = freedom;
        bestPosition = position;
      }
    }
    std::swap(frame.keyOrder[i], frame.keyOrder[chosen]);
  }
  // The move at position i goes to the chosen move's position, as in the scan.
  const int move = orderMove(frame.keyOrder[i]);
  const int from = frame.listPosition[move];
  frame.listMove[from] = frame.listMove[i];
  frame.listKey[from] = frame.listKey[i];
  frame.listPosition[frame.listMove[from]] = static_cast<int16_t>(from);
  frame.listMove[i] = move;
  frame.listKey[i] = static_cast<int>(key ^ ORDER_KEY_BIAS);
  return move;
}

}  // namespace

void markNeighbourhood(uint32_t* nearColumns, uint32_t* empty) {
  const int n = ctx().board.windowSize;
  uint32_t stones[MAX_SIDE + 2 * SPREAD_CENTRE] = {};
  uint32_t* column = stones + SPREAD_CENTRE;  // columns -3 .. n + 2, empty outside the window
  for (int c = 0; c < n; ++c) column[c] = static_cast<uint32_t>(ctx().patterns.stoneColumns[c]);
  const uint32_t window = (uint32_t{1} << n) - 1;
  for (int c = 0; c < n; ++c) {
    const uint32_t near = spreadRows<SAME_COLUMN_ROWS>(column[c]) |
                          spreadRows<NEAR_COLUMN_ROWS>(column[c - 2] | column[c - 1] | column[c + 1] | column[c + 2]) |
                          spreadRows<FAR_COLUMN_ROWS>(column[c - 3] | column[c + 3]);
    nearColumns[c] = near & window;
    empty[c] = near & window & ~column[c];
  }
}

MoveListOutcome buildMoveList(MoveGenFrame& frame, int hashMove, int isRoot, double depth,
                              SearchResult& result) {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  const int m = b.stoneCount % 2 == 0 ? 1 : -1;  // sideToMove(), without the call on this path
  const int own = colourIndex(m), opp = colourIndex(-m);
  frame.mover = m;
  frame.count = 0;  // until the list is complete

  // 1. Neighbourhood of every stone, as column masks of its empty points.
  uint32_t emptyNear[MAX_SIDE];
  markNeighbourhood(frame.nearColumns, emptyNear);

  // 2. Move scores, urgent points and the opponent's open-four point, in point index order;
  //    a search reads the scores from its table.
  Candidates candidates;
  int count = 0;
  int urgent = 0, openFourPoint = -1, maxOwn = 0, maxOpp = 0;
  const bool inSearch = ctx().patternUndo.openSearches > 0;
  const auto& ownPairs = ctx().patterns.pointPair[own];
  const auto& oppPairs = ctx().patterns.pointPair[opp];
  for (int c = 0; c < n; ++c)
    for (uint32_t rows = emptyNear[c]; rows != 0; rows &= rows - 1) {
      const int r = std::countr_zero(rows);
      const int j = pointIndex(r, c, n);
      const int s = inSearch ? ctx().moveScores.at[ownPairs[r][c]][oppPairs[r][c]] : moveScoreAt(m, r, c);
      const int ownLevel = ctx().patterns.threatLevel[own][r][c];
      const int oppLevel = ctx().patterns.threatLevel[opp][r][c];
      candidates.move[count] = j;
      candidates.score[count] = s;
      candidates.level[count] = 0;
      ++count;
      if (oppLevel > maxOpp) maxOpp = oppLevel;
      if (s <= 0) continue;
      if (oppLevel == THREAT_FIVE || ownLevel >= THREAT_OPEN_FOUR)
        ++urgent;
      else if (oppLevel == THREAT_OPEN_FOUR)
        openFourPoint = j;
      candidates.level[count - 1] = ownLevel;
      if (ownLevel > maxOwn) maxOwn = ownLevel;
    }
  candidates.count = count;

  // 3. Win test: a five, or an open four the opponent cannot outpace with a five.
  const bool win = maxOwn == THREAT_FIVE || (maxOwn == THREAT_OPEN_FOUR && maxOpp <= THREAT_OPEN_FOUR);

  // 4. Defence boost against the open three behind the opponent's open-four point.
  if (urgent == 0 && openFourPoint >= 0) boostOpenThreeDefence(candidates, m, openFourPoint);

  // 5. List building, in point index order.
  int listed = 0;
  for (int t = 0; t < count; ++t) {
    const int j = candidates.move[t];
    int s = candidates.score[t];
    if (isRoot) {
      // A forbidden point is never a root move, whatever the pattern tables made of it.
      if (ctx().search.rootForbidden[j]) continue;
      const auto [r, c] = windowPoint(j, n);
      if (!ctx().search.candidateMask[candidateSlot(r, c)]) s -= OUTSIDE_ROOT_FILTER_PENALTY;
    }
    if (openFourPoint >= 0)
      s += candidates.level[t] >= THREAT_FOUR ? OPEN_FOUR_ANSWER_BOOST : -OPEN_FOUR_IGNORE_PENALTY;
    if (s <= 0) continue;
    int key;
    if (j == hashMove) {
      key = HASH_MOVE_KEY;
    } else if (s < IMMEDIATE_WIN_MIN) {
      key = s - PROVEN_BASE;  // the common case: an ordinary score below every band
    } else if (s <= IMMEDIATE_WIN_MAX) {
      result = {WIN_SCORE - ctx().search.searchPly, j};
      if (stopStateRunning(engine.stop))
        storeTable(result.score, j, BOUND_EXACT, depth, 0);
      return MoveListOutcome::NodeResult;
    } else if (s >= PROVEN_BAND_MIN) {
      result = {s - PROVEN_BASE, j};
      return MoveListOutcome::NodeResult;
    } else if (s >= SKIPPED_BAND_MIN && s <= SKIPPED_BAND_MAX) {
      continue;
    } else {
      key = s - PROVEN_BASE;
    }
    frame.listMove[listed] = j;
    frame.listKey[listed] = key;
    frame.moverLevel[j] = candidates.level[t];
    frame.freedom[j] = 0;
    ++listed;
  }
  frame.count = listed;

  // 6. Win test passed: the best listed move wins at once.
  if (win) {
    result = {WIN_SCORE, frame.count > 0 ? frame.listMove[bestListPosition(frame)] : -1};
    return MoveListOutcome::WinResult;
  }

  // 7. An urgent point leaves only the best move.
  if (urgent > 0 && frame.count > 0) {
    const int best = bestListPosition(frame);
    frame.listMove[0] = frame.listMove[best];
    frame.listKey[0] = frame.listKey[best];
    frame.count = 1;
  }

  // 8. Root rules of the driver's filter.
  if (isRoot) {
    const SearchState& st = ctx().search;
    if (st.candidateCount < 1) {
      engine.stop.searchAborted = true;
      result = {ABORTED_ROOT_SCORE, -1};
      return MoveListOutcome::NodeResult;
    }
    if (st.candidateCount == 1) {
      engine.stop.searchAborted = true;
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
          if (st.candidateMask[candidateSlot(r, c)]) {
            result = {st.rootBest.score, pointIndex(r, c, n)};
            return MoveListOutcome::NodeResult;
          }
      reportInternalCheck("0", "AI/AIx", ROOT_FILTER_CHECK_LINE);
      result = {ABORTED_ROOT_SCORE, -1};
      return MoveListOutcome::NodeResult;
    }
  }

  // 9. The list goes to the node.
  return MoveListOutcome::List;
}

int selectMove(MoveGenFrame& frame, int i) {
  if (i < SORTED_SELECTION_FROM) return selectByScan(frame, i);
  if (i == SORTED_SELECTION_FROM) sortRest(frame, i);
  return selectFromOrder(frame, i);
}
