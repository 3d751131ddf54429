#include "threat/vcf.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "board/renju.h"
#include "board/threats.h"
#include "control/stop.h"
#include "engine_state.h"
#include "threat/scanners.h"

namespace {

// Depths of an outermost call: the move decision asks for 8 to reach the deepest level;
// every other request is capped at the opponent-check depth.
inline constexpr int FULL_DEPTH_REQUEST = 8;
inline constexpr int FULL_DEPTH = 5;
inline constexpr int CAPPED_DEPTH = 4;

inline constexpr uint32_t MEMO_RESULT_MASK = 0xFFFF;
inline constexpr int FIVE_RUN = 5;

// An empty point is worth trying for the attacker only with an attacker stone at one of
// these offsets: every four the point can make has one there.
struct Offset {
  int dr;
  int dc;
};
inline constexpr Offset NEAR_OFFSETS[] = {
    {1, 0},  {2, 0},  {-1, 0},  {-2, 0},  {0, 1},  {0, 2},  {0, -1}, {0, -2},
    {1, 1},  {2, 2},  {-1, -1}, {-2, -2}, {1, -1}, {2, -2}, {-1, 1}, {-2, 2},
};

bool isCandidate(const LineArrays& lines, int r, int c, int n, int side) {
  for (const Offset& o : NEAR_OFFSETS) {
    const int rr = r + o.dr;
    const int cc = c + o.dc;
    if (inWindow(rr, cc, n) && valueAt(lines, rr, cc, n) == side) return true;
  }
  return false;
}

// Point index of position q on line `line` of `direction`.
int pointOfLinePosition(int direction, int line, int q, int n) {
  const WindowPoint p = direction == 0   ? WindowPoint{line, q}
                        : direction == 1 ? WindowPoint{q, line}
                        : direction == 2 ? WindowPoint{line - q, q}
                                         : WindowPoint{line - q, n - 1 - q};
  return pointIndex(p.r, p.c, n);
}

// Mask kind of a stone colour.
constexpr int stoneKind(int colour) { return colour == 1 ? VCF_FIRST_STONES : VCF_SECOND_STONES; }

// Moves the cell (r, c) of every line mask from one kind to another.
void moveMaskCell(int r, int c, int from, int to) {
  uint32_t(&masks)[VCF_CELL_KINDS][DIRECTIONS][LINE_COUNT] = engine.vcf.lineMasks;
  const int n = engine.board.windowSize;
  for (int d = 0; d < DIRECTIONS; ++d) {
    const LinePosition lp = linePosition(d, r, c, n);
    const uint32_t bit = uint32_t{1} << lp.position;
    masks[from][d][lp.line] &= ~bit;
    masks[to][d][lp.line] |= bit;
  }
}

// The starts of the runs of five cells along a line that hold exactly `stones` stones of the
// side and empty points for the rest: every cell of the run is free, and a bitwise adder counts
// the stones of the five shifted masks.
uint32_t runsWithStones(uint32_t own, uint32_t empty, int stones) {
  const uint32_t free = own | empty;
  uint32_t allFree = free;
  for (int k = 1; k < FIVE_RUN; ++k) allFree &= free >> k;
  const uint32_t a = own, b = own >> 1, c = own >> 2, d = own >> 3, e = own >> 4;
  const uint32_t ones = a ^ b ^ c;
  const uint32_t carry = (a & b) | (c & (a ^ b));
  const uint32_t units = ones ^ d ^ e;  // count bit 0
  const uint32_t carry2 = (ones & d) | (e & (ones ^ d));
  const uint32_t twos = carry ^ carry2;  // count bit 1
  const uint32_t fours = carry & carry2;  // count bit 2
  const auto bit = [stones](int k, uint32_t plane) { return (stones >> k & 1) != 0 ? plane : ~plane; };
  return allFree & bit(0, units) & bit(1, twos) & bit(2, fours);
}

// Calls `visit(r, c)` for every cell of `kind` within the runs of five along some line of the
// window that hold exactly `stones` stones of the side and empty points for the rest.
template <typename Visit>
void visitRunCells(int side, int stones, int kind, Visit visit) {
  const VcfState& v = engine.vcf;
  const int n = engine.board.windowSize;
  for (int d = 0; d < DIRECTIONS; ++d) {
    const int lineCount = d < 2 ? n : 2 * n - 1;
    for (int line = 0; line < lineCount; ++line) {
      const uint32_t empty = v.lineMasks[VCF_EMPTY][d][line];
      const uint32_t runs = runsWithStones(v.lineMasks[stoneKind(side)][d][line], empty, stones);
      if (runs == 0) continue;
      uint32_t covered = 0;
      for (int k = 0; k < FIVE_RUN; ++k) covered |= runs << k;
      for (uint32_t cells = covered & v.lineMasks[kind][d][line]; cells != 0; cells &= cells - 1) {
        const auto [r, c] = windowPoint(pointOfLinePosition(d, line, std::countr_zero(cells), n), n);
        visit(r, c);
      }
    }
  }
}

// The five points of `side`, as scanFivePoints reports them, trying only the stones that lie in
// a run of five with four of the side's stones and one empty point: the others have none.
uint32_t fivePoints(const LineArrays& lines, int side) {
  uint32_t tryRows[MAX_SIDE] = {};
  visitRunCells(side, FIVE_RUN - 1, stoneKind(side), [&](int r, int c) { tryRows[r] |= uint32_t{1} << c; });
  return scanFivePoints(lines, side, tryRows);
}

// The empty candidate points of `side` (row-major) at which a stone completes four of its
// stones in some run of five with the fifth point empty: every other point makes neither
// an open four nor a four, so it is dropped before any line is extracted. Such runs (three
// own stones and two empty points) mark both of their empty points.
int collectCandidates(const LineArrays& lines, int side, int n, int* out) {
  bool marked[MAX_POINTS] = {};
  visitRunCells(side, FIVE_RUN - 2, VCF_EMPTY, [&](int r, int c) { marked[pointIndex(r, c, n)] = true; });
  int count = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int j = pointIndex(r, c, n);
      if (marked[j] && isCandidate(lines, r, c, n, side)) out[count++] = j;
    }
  return count;
}

void placeTrial(int r, int c, int colour) {
  setLinePoint(engine.vcf.vcfLines, r, c, colour);
  moveMaskCell(r, c, VCF_EMPTY, stoneKind(colour));
  ++engine.board.stoneCount;
}

void takeBackTrial(int r, int c) {
  moveMaskCell(r, c, stoneKind(valueAt(engine.vcf.vcfLines, r, c, engine.board.windowSize)), VCF_EMPTY);
  setLinePoint(engine.vcf.vcfLines, r, c, 0);
  --engine.board.stoneCount;
}

bool forbiddenAt(int r, int c) { return forbiddenKind(engine.vcf.vcfLines, r, c) != 0; }

// The entry of the current key, or nullptr.
const int* memoLookup() {
  VcfState& v = engine.vcf;
  if (v.memoDisabled) return nullptr;
  canonicalKeyInto(v.vcfKey, v.scratch);
  const auto it = v.vcfMemo.find(v.scratch);
  return it == v.vcfMemo.end() ? nullptr : &it->second;
}

// Stores `result` for the current key at depth d and hands it back.
int store(int result, int d) {
  VcfState& v = engine.vcf;
  if (!v.memoDisabled) {
    canonicalKeyInto(v.vcfKey, v.scratch);
    v.vcfMemo.insert_or_assign(v.scratch, result + VCF_DEPTH_TAG * d);
  }
  return result;
}

void pushMoves(int attackerPoint, int defenderPoint, int n) {
  engine.vcf.vcfKey.push_back(static_cast<char16_t>(attackerPoint + n));
  engine.vcf.vcfKey.push_back(static_cast<char16_t>(defenderPoint + n));
}

void popMoves() { engine.vcf.vcfKey.resize(engine.vcf.vcfKey.size() - 2); }

// With the attacker's four on point j in place: the defender answers at its reported
// completion point q. The attacker wins when that reply is forbidden to the defender, or when
// the line goes on to a win one level down. The reply is taken back before returning.
bool replyLoses(int j, int q, int side, int d, int n) {
  const auto [qr, qc] = windowPoint(q, n);
  placeTrial(qr, qc, -side);
  if (forbiddenAt(qr, qc)) {
    takeBackTrial(qr, qc);
    return true;
  }
  pushMoves(j, q, n);
  const int child = vcfSearch(0, side, d - 1);
  popMoves();
  takeBackTrial(qr, qc);
  return child < vcfNoWin(n);
}

// One node at depth d >= 1, with the trial stones of vcfKey in vcfLines.
int searchNode(int side, int d) {
  VcfState& v = engine.vcf;
  LineArrays& lines = v.vcfLines;
  const int n = engine.board.windowSize;
  const int noWin = vcfNoWin(n);
  const int undecided = vcfUndecided(n);
  const int defender = -side;

  // 4. Memo: a point or a final no-win is reused at any depth, an open answer at its own.
  if (const int* entry = memoLookup()) {
    const int result = static_cast<int>(static_cast<uint32_t>(*entry) & MEMO_RESULT_MASK);
    const int tag = *entry / VCF_DEPTH_TAG;
    if (result <= noWin) return result;
    if (tag == d) return undecided;
  }

  // 5. The attacker completes a five.
  const uint32_t ownFives = fivePoints(lines, side);
  if (ownFives != 0) return store(reportPoint(ownFives), d);

  // 6. The defender's fives decide what the attacker may play.
  const uint32_t defenderFives = fivePoints(lines, defender);
  if (defenderFives == 0) {
    // Candidates are the same for both passes: each trial is taken back before the next.
    int candidates[MAX_POINTS];
    const int candidateCount = collectCandidates(lines, side, n, candidates);

    // 7. Open-four pass: an open four on a legal point wins outright.
    for (int i = 0; i < candidateCount; ++i) {
      const int j = candidates[i];
      const auto [r, c] = windowPoint(j, n);
      placeTrial(r, c, side);
      const bool wins = hasOpenFourAt(lines, r, c) == 1 && !forbiddenAt(r, c);
      takeBackTrial(r, c);
      if (wins) return store(j, d);
    }

    // 8. Four pass: each four, the reported reply, then the rest of the line one level down.
    for (int i = 0; i < candidateCount; ++i) {
      const int j = candidates[i];
      const auto [r, c] = windowPoint(j, n);
      placeTrial(r, c, side);
      const uint32_t four = fourReplyPoint(lines, r, c);
      if (four == 0 || forbiddenAt(r, c)) {
        takeBackTrial(r, c);
        continue;
      }
      const bool wins = replyLoses(j, reportPoint(four), side, d, n);
      takeBackTrial(r, c);
      if (wins) return store(j, d);
    }
  } else if (defenderFives < REPORT_SEVERAL) {
    // 9. Forced reply: the attacker must take the defender's five point, with a four.
    const int p = reportPoint(defenderFives);
    const auto [r, c] = windowPoint(p, n);
    placeTrial(r, c, side);
    const bool pForbidden = forbiddenAt(r, c);
    if (!pForbidden && hasOpenFourAt(lines, r, c) == 1) {
      takeBackTrial(r, c);
      return store(p, d);
    }
    const uint32_t four = pForbidden ? 0 : fourReplyPoint(lines, r, c);
    const bool wins = four != 0 && replyLoses(p, reportPoint(four), side, d, n);
    takeBackTrial(r, c);
    if (wins) return store(p, d);
  }
  // (Two or more defender five points: nothing the attacker plays stops them all.)

  // 10. No win here: final only while the level has cut nothing off.
  return store(v.vcfComplete ? noWin : undecided, d);
}

}  // namespace

size_t VcfKeyHash::operator()(const std::u16string& key) const {
  uint32_t h = 0;
  for (const char16_t ch : key) h = 5u * h + static_cast<uint32_t>(ch);
  return static_cast<size_t>(static_cast<uint64_t>(key.size()) * static_cast<uint64_t>(h));
}

void canonicalKeyInto(const std::u16string& key, std::u16string& out) {
  out.assign(key);
  const size_t length = out.size();
  // Insertion sort within each parity class: attacker moves, then defender replies.
  for (size_t parity = 0; parity < 2; ++parity)
    for (size_t i = parity + 2; i < length; i += 2) {
      const char16_t moving = out[i];
      size_t k = i;
      while (k >= parity + 2 && out[k - 2] > moving) {
        out[k] = out[k - 2];
        k -= 2;
      }
      out[k] = moving;
    }
}

std::u16string canonicalKey(const std::u16string& key) {
  std::u16string out;
  canonicalKeyInto(key, out);
  return out;
}

int vcfSearch(int outermost, int side, int depth) {
  VcfState& v = engine.vcf;
  const int n = engine.board.windowSize;
  const int undecided = vcfUndecided(n);

  // 1. Switched off, stopped now, or stopped earlier.
  if (engine.settings.computeVcf == 0 || searchMustStop()) return undecided;
  ++v.nodes;

  int d = depth;
  if (outermost == 0) {
    // 2. A recursive call at depth 0 is a cut-off.
    if (d == 0) {
      v.vcfComplete = false;
      return undecided;
    }
  } else {
    // 3. Outermost: run the shallower levels first, then this level from the real board.
    d = depth == FULL_DEPTH_REQUEST ? FULL_DEPTH : std::min(depth, CAPPED_DEPTH);
    if (d == 0) {
      v.vcfComplete = false;
      return undecided;
    }
    v.vcfMemo.clear();
    const int shallower = vcfSearch(1, side, d - 1);
    if (shallower < vcfNoWin(n)) return shallower;
    if (v.vcfComplete) return vcfNoWin(n);
    v.vcfComplete = true;
    v.vcfKey.clear();
    buildVcfLines();
  }
  return searchNode(side, d);
}

void buildVcfLines() {
  VcfState& v = engine.vcf;
  const int n = engine.board.windowSize;
  buildLineArrays(v.vcfLines);
  std::memset(v.lineMasks, 0, sizeof v.lineMasks);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int value = engine.board.board[boardIndex(r, c)];
      const int kind = value == 0 ? VCF_EMPTY : stoneKind(value);
      for (int d = 0; d < DIRECTIONS; ++d) {
        const LinePosition lp = linePosition(d, r, c, n);
        v.lineMasks[kind][d][lp.line] |= uint32_t{1} << lp.position;
      }
    }
}

void initVcfLines() {
  // Room for the longest key, so the search never grows these strings.
  engine.vcf.vcfKey.reserve(2 * FULL_DEPTH);
  engine.vcf.scratch.reserve(2 * FULL_DEPTH);
  buildVcfLines();
}
