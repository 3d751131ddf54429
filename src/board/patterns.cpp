#include "board/patterns.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "board/line_class.h"
#include "board/pattern_tables.h"
#include "board/renju.h"
#include "board/shape.h"
#include "engine_state.h"
#include "weight_int.h"

namespace {

// How far a changed cell can influence a pattern code along a line: four cells in free mode,
// five when some colour needs exactly five (an own stone on the fifth cell makes an overline).
constexpr int FREE_REACH = 4;
constexpr int EXACT_REACH = 5;

constexpr uint8_t ALL_DIRECTIONS = (1u << DIRECTIONS) - 1;
// Colour bits of the values refresh: bit 0 for +1, bit 1 for -1.
constexpr uint32_t FIRST_COLOUR = 1;
constexpr uint32_t BOTH_COLOURS = 3;
// Mark of a point whose values are recomputed from its codes as they stand: a Renju recheck,
// whose codes are current unless a change marked their directions as well.
constexpr uint8_t VALUES_ONLY = 1u << DIRECTIONS;

// One step towards increasing line position, per direction: as (row, column) change and as
// an offset in `board`.
constexpr int STEP_R[DIRECTIONS] = {0, 1, -1, -1};
constexpr int STEP_C[DIRECTIONS] = {1, 0, 1, -1};
constexpr int STEP_CELL[DIRECTIONS] = {1, BOARD_STRIDE, 1 - BOARD_STRIDE, -BOARD_STRIDE - 1};

// Recheck entries store a point as c * RECHECK_STRIDE + r.
constexpr int RECHECK_STRIDE = 20;
constexpr WindowPoint recheckPoint(int entry) { return {entry % RECHECK_STRIDE, entry / RECHECK_STRIDE}; }

// Steps from coordinate x (0..n-1) moving by dx before leaving 0..n-1; "unbounded" when dx is 0.
constexpr int stepsOnAxis(int x, int dx, int n) {
  return dx > 0 ? n - 1 - x : dx < 0 ? x : MAX_SIDE;
}

// Steps from (r, c) in direction (dr, dc) that stay inside the window.
constexpr int stepsInside(int r, int c, int dr, int dc, int n) {
  return std::min(stepsOnAxis(r, dr, n), stepsOnAxis(c, dc, n));
}

// Undo log room: an update changes each entry of the tables at most once, except the packed
// lines, the stone masks and the shape penalties: each changed cell rewrites one half of each of
// its four lines, its row and its column, and its penalty may be cleared before it is set; so
// this much free room before an update lets it log without checking.
// The room reserved ahead of the searches is far more than a search path needs, so that the log
// is not reallocated while a search runs.
constexpr size_t UPDATE_LOG_BOUND = sizeof(PatternState) / sizeof(int) + (DIRECTIONS + 3) * MAX_POINTS;
constexpr size_t UNDO_RESERVE = 1 << 16;

int* patternInts() { return reinterpret_cast<int*>(&ctx().patterns); }

// Makes room for the changes of one update after the end of the log.
void ensureUndoRoom() {
  PatternUndo& undo = ctx().patternUndo;
  if (undo.room.size() - undo.size < UPDATE_LOG_BOUND)
    undo.room.resize(std::max(2 * undo.room.size(), undo.size + UPDATE_LOG_BOUND));
}

// The end of the undo log while an update writes the tables: the next free entry. An update
// keeps it in a local, so that it need not go back to the log at every write, and hands it back
// as it ends. Outside a search the changes are written past the end of the log all the same and
// then forgotten, which spares every write a test.
struct PatternLog {
  PatternUndo::Entry* next;

  // Every write to the pattern tables goes through here: an unchanged value is left alone, and
  // a change is logged with the old value (room made by ensureUndoRoom).
  void set(int& slot, int value) {
    if (slot == value) return;
    *next++ = {static_cast<int32_t>(&slot - patternInts()), slot};
    slot = value;
  }
  void set(uint32_t& slot, uint32_t value) { set(reinterpret_cast<int&>(slot), static_cast<int>(value)); }
};

PatternLog openLog() {
  ensureUndoRoom();
  PatternUndo& undo = ctx().patternUndo;
  return {undo.room.data() + undo.size};
}

void closeLog(const PatternLog& log) {
  PatternUndo& undo = ctx().patternUndo;
  if (undo.openSearches > 0) undo.size = static_cast<size_t>(log.next - undo.room.data());
}

// Move score of a point from the pair indexes of the mover and of the other side there: own
// and opposing ordering weights, truncated.
int moveScoreOfPairs(int own, int opp) {
  const double* params = engine.settings.params;
  return weightInt(params[ORDER_WEIGHT_OWN + own] + params[ORDER_WEIGHT_OPP + opp]);
}

// A point enters (sign 1) or leaves (sign -1) the empty points counted in the totals `sum`.
inline void countPoint(int64_t (&sum)[2][TOTAL_LANES], int r, int c, int64_t sign) {
  for (int ci = 0; ci < 2; ++ci) {
    const int64_t* units = ctx().totals.units[ctx().patterns.pointPair[ci][r][c]];
    for (int lane = 0; lane < TOTAL_LANES; ++lane) sum[ci][lane] += sign * units[lane];
  }
}

// The totals from the tables as they stand.
void recountTotals() {
  WeightTotals& t = ctx().totals;
  const int n = ctx().board.windowSize;
  std::memset(t.sum, 0, sizeof t.sum);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      if (ctx().patterns.lastBoard[r][c] == 0) countPoint(t.sum, r, c, 1);
}

// The weights of the totals from the settings; the totals are kept only if every weight is a
// number no larger than WEIGHT_INT_BOUND, so that a window's worth of them fits the units.
void takeTotalWeights() {
  WeightTotals& t = ctx().totals;
  const double* params = engine.settings.params;
  t.kept = true;
  for (int p = 0; p < PAIR_COUNT; ++p) {
    const double idle = params[EVAL_WEIGHT_IDLE + p];
    const double toMove = params[EVAL_WEIGHT_TO_MOVE + p];
    if (!(std::fabs(idle) <= WEIGHT_INT_BOUND && std::fabs(toMove) <= WEIGHT_INT_BOUND)) {
      t.kept = false;
      return;
    }
    t.units[p][TOTAL_IDLE] = std::llround(idle * WEIGHT_TOTAL_SCALE);
    t.units[p][TOTAL_IDLE_SIZE] = std::llabs(t.units[p][TOTAL_IDLE]);
    t.units[p][TOTAL_TO_MOVE] = std::llround(toMove * WEIGHT_TOTAL_SCALE);
    t.units[p][TOTAL_TO_MOVE_SIZE] = std::llabs(t.units[p][TOTAL_TO_MOVE]);
  }
}

// Sets or clears the bit of (r, c) in the stone masks.
void markStone(PatternLog& log, int r, int c, bool stone) {
  PatternState& ps = ctx().patterns;
  const int rowBit = 1 << c, columnBit = 1 << r;
  log.set(ps.stoneRows[r], stone ? ps.stoneRows[r] | rowBit : ps.stoneRows[r] & ~rowBit);
  log.set(ps.stoneColumns[c], stone ? ps.stoneColumns[c] | columnBit : ps.stoneColumns[c] & ~columnBit);
}

// Marks of one update: bit d of at[r][c] asks for direction d of (r, c) to be recomputed.
// Bit c of columns[r] says that at[r][c] holds marks of this update; other entries are stale,
// so nothing has to be cleared beyond the column masks.
// Bit c of stones[r]: the shape penalty of (r, c) is computed again once the codes are current,
// if a stone stands there.
struct Marks {
  uint8_t at[MAX_SIDE][MAX_SIDE];
  uint32_t columns[MAX_SIDE];
  uint32_t stones[MAX_SIDE];

  // The stone at (r, c) and its eight neighbours, within the n-window.
  void markBlock(int r, int c, int n) {
    const uint32_t block = (7u << c >> 1) & ((1u << n) - 1);
    for (int rr = std::max(r - 1, 0); rr <= std::min(r + 1, n - 1); ++rr) stones[rr] |= block;
  }
  // The two neighbours of (r, c) along one direction, within the n-window.
  void markAlong(int r, int c, int direction, int n) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const int rr = r + sign * STEP_R[direction], cc = c + sign * STEP_C[direction];
      if (inWindow(rr, cc, n)) stones[rr] |= 1u << cc;
    }
  }

  void mark(int r, int c, uint8_t bits) {
    const uint32_t column = 1u << c;
    if (columns[r] & column) {
      at[r][c] |= bits;
    } else {
      columns[r] |= column;
      at[r][c] = bits;
    }
  }
};

// Walks the empty points that can see the changed cell (r, c) along its four lines: along each
// of the eight rays, within reach; a walk stops at the first stone whose colour differs from the
// first stone it passed, since beyond it neither colour's view reaches (r, c). Calls
// visit(direction, steps towards increasing line position, rr, cc) at each empty point.
template <class Visit>
[[gnu::always_inline]] inline void walkAroundChange(const BoardState& b, int r, int c, int reach,
                                                    Visit visit) {
  const int n = b.windowSize;
  for (int d = 0; d < DIRECTIONS; ++d)
    for (int sign = -1; sign <= 1; sign += 2) {
      const int dr = sign * STEP_R[d];
      const int dc = sign * STEP_C[d];
      const int step = sign * STEP_CELL[d];
      const int limit = std::min(reach, stepsInside(r, c, dr, dc, n));
      int cell = boardIndex(r, c);
      int firstStone = 0;
      for (int t = 1; t <= limit; ++t) {
        cell += step;
        const int v = b.board[cell];
        if (v != 0) {
          if (firstStone == 0)
            firstStone = v;
          else if (v != firstStone)
            break;
          continue;
        }
        visit(d, sign * t, r + t * dr, c + t * dc);
      }
    }
}

// Marks all four directions of the changed cell (r, c), and along its lines the direction of
// every point that can see it.
void markAroundChange(const BoardState& b, int r, int c, int reach, Marks& marks) {
  marks.mark(r, c, ALL_DIRECTIONS);
  walkAroundChange(b, r, c, reach, [&](int d, int, int rr, int cc) {
    marks.mark(rr, cc, static_cast<uint8_t>(1u << d));
  });
}

// Under Renju the values of +1 at a point rest on its codes alone, so that unchanged codes keep
// them, when they hold no forbidden point (pair 0) and at most one three or better (the second
// rank below a three): only two threes can be real or not as distant stones change, and double
// fours and overlines follow from the codes.
constexpr bool valuesRestOnCodes(int pair) {
  return pair != 0 && SECOND_RANK.at[pair] < CLASS_THREE_ONE_WAY;
}

// The rules an update runs under, fixed per instantiation so that the table halves, the reach
// and the Renju work are constants of the code. Exact mode: under the exactly-five rule for both
// colours, under Renju for +1 only. THREATS: the threat levels are kept (see
// updatePatternsForEvaluation).
template <bool EXACT_FIVE, bool RENJU, bool THREATS>
struct Rules {
  static constexpr bool renju = RENJU;
  static constexpr bool threats = THREATS;
  static constexpr int reach = EXACT_FIVE || RENJU ? EXACT_REACH : FREE_REACH;
  static constexpr int tableHalf[2] = {EXACT_FIVE || RENJU ? LINE_CLASS_HALF : 0,
                                       EXACT_FIVE ? LINE_CLASS_HALF : 0};
  // Values of +1 under Renju rest on more than the codes (forbidden points): always refreshed.
  static constexpr uint32_t alwaysRefreshed = RENJU ? FIRST_COLOUR : 0;
};

// What an update carries from point to point: the end of the undo log, its marks, and the
// change of the weight totals, added to them as the update ends.
struct Update {
  PatternLog log;
  Marks marks;
  bool totalsKept;
  int64_t totals[2][TOTAL_LANES];
};

// Pair index and threat level of (r, c) for colour index ci from its direction codes; under
// Renju the values of a point forbidden to +1 become 0.
template <class R>
[[gnu::always_inline]] inline void storeColourValues(Update& u, int ci, int r, int c) {
  PatternState& ps = ctx().patterns;
  const CodeBytes codes = ps.directionCodes[ci][r][c];
  const uint32_t t0 = CODE_TRAITS.at[codeByte(codes, 0)];
  const uint32_t t1 = CODE_TRAITS.at[codeByte(codes, 1)];
  const uint32_t t2 = CODE_TRAITS.at[codeByte(codes, 2)];
  const uint32_t t3 = CODE_TRAITS.at[codeByte(codes, 3)];
  // The two largest ranks of four, without branches.
  const uint32_t r0 = traitRank(t0), r1 = traitRank(t1), r2 = traitRank(t2), r3 = traitRank(t3);
  const uint32_t high01 = std::max(r0, r1), low01 = std::min(r0, r1);
  const uint32_t high23 = std::max(r2, r3), low23 = std::min(r2, r3);
  const uint32_t best = std::max(high01, high23);
  const uint32_t second = std::max(std::min(high01, high23), std::max(low01, low23));
  int threat = R::threats ? static_cast<int>(std::max(std::max(traitThreat(t0), traitThreat(t1)),
                                                      std::max(traitThreat(t2), traitThreat(t3))))
                          : 0;
  int pair = PAIR_INDEX.at[best][second];
  if (R::renju && ci == 0) {
    const uint32_t tally = (t0 >> TRAIT_TALLY_SHIFT) + (t1 >> TRAIT_TALLY_SHIFT) +
                           (t2 >> TRAIT_TALLY_SHIFT) + (t3 >> TRAIT_TALLY_SHIFT);
    if (tallyFives(tally) == 0) {
      if (tallyFours(tally) > 1 || tallyOverlines(tally) > 0) {
        pair = 0;
        threat = 0;
      } else if (tallyThrees(tally) > 1) {
        // Whether the threes are real can change with distant stones: test again next time.
        ctx().recheck.points.push_back(c * RECHECK_STRIDE + r);
        if (forbiddenKind(ps.lines, r, c) != NOT_FORBIDDEN) {
          pair = 0;
          threat = 0;
        }
      }
    }
  }
  int& pairSlot = ps.pointPair[ci][r][c];
  if (pairSlot != pair) {
    if (u.totalsKept) {
      const int64_t* from = ctx().totals.units[pairSlot];
      const int64_t* to = ctx().totals.units[pair];
      for (int lane = 0; lane < TOTAL_LANES; ++lane) u.totals[ci][lane] += to[lane] - from[lane];
    }
    u.log.set(pairSlot, pair);
  }
  if (R::threats) u.log.set(ps.threatLevel[ci][r][c], threat);
}

// The values of (r, c) for the colours whose bits are set in `colours`.
template <class R>
[[gnu::always_inline]] inline void storePointValues(Update& u, int r, int c, uint32_t colours) {
  if (colours & 1u) storeColourValues<R>(u, 0, r, c);
  if (colours & 2u) storeColourValues<R>(u, 1, r, c);
}

// Writes the colour v of (r, c) into the four packed lines and the line-array set.
void packCell(PatternLog& log, int r, int c, int v, int n) {
  PatternState& ps = ctx().patterns;
  for (int d = 0; d < DIRECTIONS; ++d) {
    log.set(ps.lines.cells[lineSlot(d, r, c, n)], v);
    const LinePosition lp = linePosition(d, r, c, n);
    const int shift = packedShift(lp.position);
    const uint64_t word = (packedLine(ps, d, lp.line) & ~(uint64_t{CELL_MASK} << shift)) |
                          static_cast<uint64_t>(v & CELL_MASK) << shift;
    int* half = ps.lineCells[d][lp.line];
    log.set(half[0], static_cast<int>(static_cast<uint32_t>(word)));
    log.set(half[1], static_cast<int>(static_cast<uint32_t>(word >> 32)));
  }
}

// Pattern codes of both colours in direction `direction` of the empty point (r, c), at
// `position` of the packed line `line`; returns bit ci set when the code of colour index ci
// changed, and marks the stones whose shape penalty the change can move.
template <class R>
[[gnu::always_inline]] inline uint32_t classifyOnLine(Update& u, int r, int c, int direction,
                                                      uint64_t line, int position) {
  const int shift = packedShift(position);
  // The classifier's scans for a stone of either colour on the point: the five cells of each
  // side, read from the packed line, index a table that holds both colours' scans.
  const RightScan right = RIGHT_SCANS.at[(line >> (shift + SIDE_CELL_BITS)) & SIDE_KEY_MASK];
  const LeftScan left = LEFT_SCANS.at[(line >> (shift - SIDE_KEY_BITS)) & SIDE_KEY_MASK];
  const int byteShift = 8 * direction;
  uint32_t changed = 0;
  for (int ci = 0; ci < 2; ++ci) {
    const uint32_t fresh = LINE_CLASS_TABLE[R::tableHalf[ci] + (left.lead[ci] << right.free[ci]) +
                                            left.base[ci] + right.bits[ci]];
    CodeBytes& codes = ctx().patterns.directionCodes[ci][r][c];
    const uint32_t old = (codes >> byteShift) & 0xFF;
    if (old == fresh) continue;
    changed |= 1u << ci;
    // A line that starts or stops leaving the colour a five changes its neighbours' shape.
    if ((codeByteClass(old) == CLASS_NONE) != (codeByteClass(fresh) == CLASS_NONE))
      u.marks.markAlong(r, c, direction, ctx().board.windowSize);
    u.log.set(codes, (codes & ~(0xFFu << byteShift)) | fresh << byteShift);
  }
  return changed;
}

// classifyOnLine with the line read from the tables.
template <class R>
uint32_t classifyPointDirection(Update& u, int r, int c, int direction) {
  const LinePosition lp = linePosition(direction, r, c, ctx().board.windowSize);
  return classifyOnLine<R>(u, r, c, direction, packedLine(ctx().patterns, direction, lp.line), lp.position);
}

// The common update after a single changed cell (r, c): every other point it can change lies on
// one of its four lines, within reach, and only that line's direction changes there, so the
// points are walked along the lines (with the walk of markAroundChange) and each is done at
// once, its line word read once per line. The cell itself, when it has become empty, is done in
// every direction. Under Renju, done points are marked so that the rechecks skip them.
template <class R>
void refreshAroundCell(Update& u, int r, int c) {
  const BoardState& b = ctx().board;
  const PatternState& ps = ctx().patterns;
  const int n = b.windowSize;
  if (R::renju) u.marks.mark(r, c, ALL_DIRECTIONS);
  if (b.board[boardIndex(r, c)] == 0) {
    uint32_t changed = R::alwaysRefreshed;
    for (int d = 0; d < DIRECTIONS; ++d) changed |= classifyPointDirection<R>(u, r, c, d);
    storePointValues<R>(u, r, c, changed);
  }
  uint64_t lines[DIRECTIONS];
  int positions[DIRECTIONS];
  for (int d = 0; d < DIRECTIONS; ++d) {
    const LinePosition lp = linePosition(d, r, c, n);
    lines[d] = packedLine(ps, d, lp.line);
    positions[d] = lp.position;
  }
  walkAroundChange(b, r, c, R::reach, [&](int d, int offset, int rr, int cc) {
    if (R::renju) u.marks.mark(rr, cc, ALL_DIRECTIONS);
    uint32_t changed = classifyOnLine<R>(u, rr, cc, d, lines[d], positions[d] + offset);
    if (R::renju && !valuesRestOnCodes(ps.pointPair[0][rr][cc])) changed |= FIRST_COLOUR;
    storePointValues<R>(u, rr, cc, changed);
  });
}

// Recomputes the marked directions of the empty points, row by row, and the values of the
// colours whose codes changed (and of `alwaysRefreshed`).
template <class R>
void refreshMarkedPoints(Update& u, uint32_t alwaysRefreshed) {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  for (int r = 0; r < n; ++r) {
    uint32_t columns = u.marks.columns[r];
    if (columns == 0) continue;
    const int* row = &b.board[boardIndex(r, 0)];
    for (; columns != 0; columns &= columns - 1) {
      const int c = std::countr_zero(columns);
      if (row[c] != 0) continue;
      uint32_t changed = alwaysRefreshed;
      for (uint32_t dirs = u.marks.at[r][c] & ALL_DIRECTIONS; dirs != 0; dirs &= dirs - 1)
        changed |= classifyPointDirection<R>(u, r, c, std::countr_zero(dirs));
      storePointValues<R>(u, r, c, changed);
    }
  }
}

// A known change: the only cell where the board can differ from the snapshot.
struct KnownChange {
  bool known;
  int r;
  int c;
};
inline constexpr KnownChange UNKNOWN_CHANGE = {false, 0, 0};

// The update behind updatePatterns. Values are a function of the codes, so a colour none of
// whose codes changed keeps its values, except where they rest on more than the codes: under
// Renju the values of +1 (forbidden points), and in a full recomputation (`allValues`), which
// must not trust values left by another window or rule.
template <class R>
void refreshPatterns(bool allValues, KnownChange change) {
  const BoardState& b = ctx().board;
  PatternState& ps = ctx().patterns;
  RenjuRecheck& recheck = ctx().recheck;
  const int n = b.windowSize;

  // 1. No marks yet, no change of the totals; room in the undo log.
  Update u;
  u.log = openLog();
  std::memset(u.marks.columns, 0, sizeof u.marks.columns);
  std::memset(u.marks.stones, 0, sizeof u.marks.stones);
  u.totalsKept = ctx().totals.kept;
  std::memset(u.totals, 0, sizeof u.totals);
  int shapeSum[2] = {ps.shapePenaltySum[0], ps.shapePenaltySum[1]};

  // 2. Changed cells, found row by row against the snapshot; the snapshot takes the new value
  //    at once (nothing below reads it). A point that gains or loses its stone leaves or enters
  //    the weight totals with the pairs it has; a stone that leaves takes its shape penalty with
  //    it, and it and its neighbours are shaped again.
  //    A known change spares the comparison of the rows.
  WindowPoint changedCells[MAX_POINTS];
  int changedCount = 0;
  const int firstRow = change.known ? change.r : 0;
  const int lastRow = change.known ? change.r + 1 : n;
  for (int r = firstRow; r < lastRow; ++r) {
    const int* row = &b.board[boardIndex(r, 0)];
    int* seen = ps.lastBoard[r];
    if (!change.known && std::memcmp(row, seen, static_cast<size_t>(n) * sizeof(int)) == 0) continue;
    const int firstColumn = change.known ? change.c : 0;
    const int lastColumn = change.known ? change.c + 1 : n;
    for (int c = firstColumn; c < lastColumn; ++c)
      if (row[c] != seen[c]) {
        if (u.totalsKept && (row[c] == 0 || seen[c] == 0)) countPoint(u.totals, r, c, row[c] == 0 ? 1 : -1);
        markStone(u.log, r, c, row[c] != 0);
        if (seen[c] != 0) {
          shapeSum[colourIndex(seen[c])] -= ps.shapePenalty[r][c];
          u.log.set(ps.shapePenalty[r][c], 0);
        }
        u.marks.markBlock(r, c, n);
        changedCells[changedCount++] = {r, c};
        u.log.set(seen[c], row[c]);
        packCell(u.log, r, c, row[c], n);
      }
  }

  // 3. Renju: the points that had two threes are taken from the list, which this update fills
  //    again. Each point enters it at most once per update, so this capacity is never outgrown.
  if (R::renju) {
    if (recheck.points.capacity() < MAX_POINTS) recheck.points.reserve(MAX_POINTS);
    if (recheck.pending.capacity() < MAX_POINTS) recheck.pending.reserve(MAX_POINTS);
    recheck.pending.swap(recheck.points);
    recheck.points.clear();
  }

  if (changedCount == 1 && !allValues) {
    // 4. A single changed cell: the points along its lines, then the Renju rechecks not done.
    refreshAroundCell<R>(u, changedCells[0].r, changedCells[0].c);
    if (R::renju)
      for (const int p : recheck.pending) {
        const auto [r, c] = recheckPoint(p);
        if (r < n && c < n && (u.marks.columns[r] >> c & 1u) == 0 && b.board[boardIndex(r, c)] == 0) {
          u.marks.mark(r, c, VALUES_ONLY);
          storePointValues<R>(u, r, c, R::alwaysRefreshed);
        }
      }
  } else {
    // 5. Otherwise: mark what each changed cell can reach and the Renju rechecks, then
    //    recompute the marked directions of the empty points row by row, and their values.
    for (int k = 0; k < changedCount; ++k)
      markAroundChange(b, changedCells[k].r, changedCells[k].c, R::reach, u.marks);
    if (R::renju)
      for (const int p : recheck.pending) {
        const auto [r, c] = recheckPoint(p);
        if (r < n && c < n) u.marks.mark(r, c, VALUES_ONLY);
      }
    refreshMarkedPoints<R>(u, allValues ? BOTH_COLOURS : R::alwaysRefreshed);
  }

  // 6. Shape penalties of the marked stones, from the current codes.
  for (int r = 0; r < n; ++r) {
    const int* row = &b.board[boardIndex(r, 0)];
    for (uint32_t stones = u.marks.stones[r] & static_cast<uint32_t>(ps.stoneRows[r]); stones != 0;
         stones &= stones - 1) {
      const int c = std::countr_zero(stones);
      const int ci = colourIndex(row[c]);
      const int penalty = stonePenalty(b.board, ps.directionCodes[ci], n, r, c);
      shapeSum[ci] += penalty - ps.shapePenalty[r][c];
      u.log.set(ps.shapePenalty[r][c], penalty);
    }
  }
  u.log.set(ps.shapePenaltySum[0], shapeSum[0]);
  u.log.set(ps.shapePenaltySum[1], shapeSum[1]);

  // 7. The totals take their change; the log its new end.
  for (int ci = 0; ci < 2; ++ci)
    for (int lane = 0; lane < TOTAL_LANES; ++lane) ctx().totals.sum[ci][lane] += u.totals[ci][lane];
  closeLog(u.log);
}

// refreshPatterns for the rules of the board.
template <bool THREATS>
void refreshForRules(bool allValues, KnownChange change = UNKNOWN_CHANGE) {
  const BoardState& b = ctx().board;
  if (b.renjuRule != 0) {
    if (b.exactFiveRule != 0)
      refreshPatterns<Rules<true, true, THREATS>>(allValues, change);
    else
      refreshPatterns<Rules<false, true, THREATS>>(allValues, change);
  } else if (b.exactFiveRule != 0) {
    refreshPatterns<Rules<true, false, THREATS>>(allValues, change);
  } else {
    refreshPatterns<Rules<false, false, THREATS>>(allValues, change);
  }
}

}  // namespace

void updatePatterns() { refreshForRules<true>(false); }

void updatePatternsForEvaluation() { refreshForRules<false>(false); }

void updatePatternsAt(int r, int c) { refreshForRules<true>(false, {true, r, c}); }

void updatePatternsForEvaluationAt(int r, int c) { refreshForRules<false>(false, {true, r, c}); }

void openPatternUndo() {
  PatternUndo& undo = ctx().patternUndo;
  if (undo.openSearches++ > 0) return;
  undo.size = 0;
  reservePatternUndo();
  takeTotalWeights();
  if (ctx().totals.kept) recountTotals();
  for (int own = 0; own < PAIR_COUNT; ++own)
    for (int opp = 0; opp < PAIR_COUNT; ++opp) ctx().moveScores.at[own][opp] = moveScoreOfPairs(own, opp);
}

void markPatternUndo(PatternMark& mark) {
  mark.logSize = static_cast<int>(ctx().patternUndo.size);
  std::memcpy(mark.sum, ctx().totals.sum, sizeof mark.sum);
}

void reservePatternUndo() {
  PatternUndo& undo = ctx().patternUndo;
  if (undo.room.size() < UNDO_RESERVE) undo.room.resize(UNDO_RESERVE);
}

void closePatternUndo() { --ctx().patternUndo.openSearches; }

void undoPatternsTo(const PatternMark& pattern) {
  const int mark = pattern.logSize;
  std::memcpy(ctx().totals.sum, pattern.sum, sizeof pattern.sum);
  PatternUndo& undo = ctx().patternUndo;
  const PatternUndo::Entry* log = undo.room.data();
  int* ints = patternInts();
  // Newest first, so that an entry changed twice ends with its oldest value.
  for (size_t i = undo.size; i > static_cast<size_t>(mark); --i) ints[log[i - 1].offset] = log[i - 1].old;
  undo.size = static_cast<size_t>(mark);
}

void placeStone(int m, int x, PatternMark& mark) {
  BoardState& b = ctx().board;
  const auto [r, c] = windowPoint(x, b.windowSize);
  markPatternUndo(mark);
  b.board[boardIndex(r, c)] = m;
  b.stoneCount += 1;
  updatePatternsAt(r, c);
}

void takeStone(int x, const PatternMark& mark) {
  BoardState& b = ctx().board;
  const auto [r, c] = windowPoint(x, b.windowSize);
  undoPatternsTo(mark);
  b.board[boardIndex(r, c)] = 0;
  b.stoneCount -= 1;
}

void invalidatePatterns() {
  const BoardState& b = ctx().board;
  PatternState& ps = ctx().patterns;
  const int n = b.windowSize;
  // Every line cell reads as outside until the update below writes the window's cells; a
  // snapshot value that differs from every cell forces that full recomputation.
  PatternLog log = openLog();
  for (auto& direction : ps.lineCells)
    for (auto& line : direction)
      for (int& half : line) log.set(half, PACKED_OUTSIDE_HALF);
  for (int& lineCell : ps.lines.cells) log.set(lineCell, OFF_BOARD);
  for (int k = 0; k < MAX_SIDE; ++k) {
    log.set(ps.stoneRows[k], 0);
    log.set(ps.stoneColumns[k], 0);
  }
  // Every stone is shaped afresh.
  for (auto& row : ps.shapePenalty)
    for (int& penalty : row) log.set(penalty, 0);
  for (int& sum : ps.shapePenaltySum) log.set(sum, 0);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int v = b.board[boardIndex(r, c)];
      log.set(ps.lastBoard[r][c], v == 0 ? 1 : v == 1 ? -1 : 0);
    }
  closeLog(log);
  refreshForRules<true>(true);
  if (ctx().totals.kept) recountTotals();
}

void clearWindow() {
  BoardState& b = ctx().board;
  const int n = b.windowSize;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) b.board[boardIndex(r, c)] = 0;
  b.stoneCount = 0;
  invalidatePatterns();
}

int moveScoreAt(int mover, int r, int c) {
  const PatternState& pt = ctx().patterns;
  return moveScoreOfPairs(pt.pointPair[colourIndex(mover)][r][c], pt.pointPair[colourIndex(-mover)][r][c]);
}
