#include "AI/move_gen.h"

#include <bit>
#include <cstring>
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

// Fills frame.nearColumns from the stone masks of the pattern tables; returns the columns of
// empty points in the neighbourhood in `empty`.
void markNeighbourhood(MoveGenFrame& frame, uint32_t* empty) {
  const int n = engine.board.windowSize;
  uint32_t stones[MAX_SIDE + 2 * SPREAD_CENTRE] = {};
  uint32_t* column = stones + SPREAD_CENTRE;  // columns -3 .. n + 2, empty outside the window
  for (int c = 0; c < n; ++c) column[c] = static_cast<uint32_t>(engine.patterns.stoneColumns[c]);
  const uint32_t window = (uint32_t{1} << n) - 1;
  for (int c = 0; c < n; ++c) {
    const uint32_t near = spreadRows<SAME_COLUMN_ROWS>(column[c]) |
                          spreadRows<NEAR_COLUMN_ROWS>(column[c - 2] | column[c - 1] | column[c + 1] | column[c + 2]) |
                          spreadRows<FAR_COLUMN_ROWS>(column[c - 3] | column[c + 3]);
    frame.nearColumns[c] = near & window;
    empty[c] = near & window & ~column[c];
  }
}

// The eight directions of the freedom count.
inline constexpr Offset RAYS[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                   {0, 1},   {1, -1}, {1, 0},  {1, 1}};
inline constexpr int FREEDOM_REACH = 4;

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

int freedomOf(const MoveGenFrame& frame, int j) {
  const int n = engine.board.windowSize;
  const auto [r, c] = windowPoint(j, n);
  int freedom = 1;
  for (const Offset ray : RAYS)
    for (int k = 1; k <= FREEDOM_REACH; ++k) {
      const int rr = r + k * ray.dr, cc = c + k * ray.dc;
      if (!inWindow(rr, cc, n)) break;
      if (engine.board.board[boardIndex(rr, cc)] == -frame.mover) break;
      ++freedom;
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

// Adds the defence boost to the points that stop the opponent's open three next to q (the
// opponent's open-four point); the first line with such a three decides.
void boostOpenThreeDefence(MoveGenFrame& frame, int q) {
  const int n = engine.board.windowSize;
  const int opponent = -frame.mover;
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
    for (int k = 0; k < pointListSize(points); ++k)
      frame.moveScore[pointIndexOnLine(d, r, c, pointListAt(points, k), n)] +=
          OPEN_THREE_DEFENCE_BOOST;
    return;
  }
}

}  // namespace

MoveListOutcome buildMoveList(MoveGenFrame& frame, int hashMove, int isRoot, double depth,
                              SearchResult& result) {
  const BoardState& b = engine.board;
  const int n = b.windowSize;
  const int m = b.stoneCount % 2 == 0 ? 1 : -1;  // sideToMove(), without the call on this path
  const int own = colourIndex(m), opp = colourIndex(-m);
  frame.mover = m;
  frame.count = 0;

  // 1. Neighbourhood of every stone, as column masks of its empty points.
  uint32_t candidates[MAX_SIDE];
  markNeighbourhood(frame, candidates);

  // 2. Move scores, urgent points and the opponent's open-four point, in point index order;
  //    a search reads the scores from its table.
  int urgent = 0, openFourPoint = -1, maxOwn = 0, maxOpp = 0;
  const bool inSearch = engine.patternUndo.openSearches > 0;
  const auto& ownPairs = engine.patterns.pointPair[own];
  const auto& oppPairs = engine.patterns.pointPair[opp];
  for (int c = 0; c < n; ++c)
    for (uint32_t rows = candidates[c]; rows != 0; rows &= rows - 1) {
      const int r = std::countr_zero(rows);
      const int j = pointIndex(r, c, n);
      const int s = inSearch ? engine.moveScores.at[ownPairs[r][c]][oppPairs[r][c]] : moveScoreAt(m, r, c);
      frame.moveScore[j] = s;
      frame.moverLevel[j] = 0;
      const int ownLevel = engine.patterns.threatLevel[own][r][c];
      const int oppLevel = engine.patterns.threatLevel[opp][r][c];
      if (oppLevel > maxOpp) maxOpp = oppLevel;
      if (s <= 0) continue;
      if (oppLevel == THREAT_FIVE || ownLevel >= THREAT_OPEN_FOUR)
        ++urgent;
      else if (oppLevel == THREAT_OPEN_FOUR)
        openFourPoint = j;
      frame.moverLevel[j] = ownLevel;
      if (ownLevel > maxOwn) maxOwn = ownLevel;
    }

  // 3. Win test: a five, or an open four the opponent cannot outpace with a five.
  const bool win = maxOwn == THREAT_FIVE || (maxOwn == THREAT_OPEN_FOUR && maxOpp <= THREAT_OPEN_FOUR);

  // 4. Defence boost against the open three behind the opponent's open-four point.
  if (urgent == 0 && openFourPoint >= 0) boostOpenThreeDefence(frame, openFourPoint);

  // 5. List building, in point index order.
  for (int c = 0; c < n; ++c)
    for (uint32_t rows = candidates[c]; rows != 0; rows &= rows - 1) {
      const int r = std::countr_zero(rows);
      const int j = pointIndex(r, c, n);
      // A forbidden point is never a root move, whatever the pattern tables made of it.
      if (isRoot && engine.search.rootForbidden[j]) continue;
      int s = frame.moveScore[j];
      if (isRoot && !engine.search.candidateMask[candidateSlot(r, c)])
        s -= OUTSIDE_ROOT_FILTER_PENALTY;
      if (openFourPoint >= 0)
        s += frame.moverLevel[j] >= THREAT_FOUR ? OPEN_FOUR_ANSWER_BOOST : -OPEN_FOUR_IGNORE_PENALTY;
      if (s <= 0) continue;
      int key;
      if (j == hashMove) {
        key = HASH_MOVE_KEY;
      } else if (s >= IMMEDIATE_WIN_MIN && s <= IMMEDIATE_WIN_MAX) {
        result = {WIN_SCORE - engine.search.searchPly, j};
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
      frame.listMove[frame.count] = j;
      frame.listKey[frame.count] = key;
      frame.freedom[j] = 0;
      ++frame.count;
    }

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
    const SearchState& st = engine.search;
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
  int best = i;
  for (int k = i + 1; k < frame.count; ++k) {
    if (frame.listKey[k] > frame.listKey[best] ||
        (frame.listKey[k] == frame.listKey[best] &&
         cachedFreedom(frame, frame.listMove[k]) > cachedFreedom(frame, frame.listMove[best])))
      best = k;
  }
  std::swap(frame.listMove[i], frame.listMove[best]);
  std::swap(frame.listKey[i], frame.listKey[best]);
  return frame.listMove[i];
}
