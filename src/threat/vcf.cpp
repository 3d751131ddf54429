#include "threat/vcf.h"

#include <algorithm>
#include <bit>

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

// The five points of `side`, as scanFivePoints reports them, trying only the stones that lie in
// a run of five with four of the side's stones and one empty point: the others have none.
uint32_t fivePoints(const LineArrays& lines, int side) {
  uint32_t tryRows[MAX_SIDE] = {};
  if (!fourRunStoneRows(side, tryRows)) return 0;
  return scanFivePoints(lines, side, tryRows);
}

void placeTrial(int r, int c, int colour) {
  setLinePoint(ctx().vcf.vcfLines, r, c, colour);
  moveMaskCell(r, c, VCF_EMPTY, stoneKind(colour));
  ++ctx().board.stoneCount;
}

void takeBackTrial(int r, int c) {
  const int held = valueAt(ctx().vcf.vcfLines, r, c, ctx().board.windowSize);
  moveMaskCell(r, c, cellKind(held), VCF_EMPTY);
  setLinePoint(ctx().vcf.vcfLines, r, c, 0);
  --ctx().board.stoneCount;
}

// The forbidden test at (r, c), skipped where the line masks show too few first-player stones
// around the point for any forbidden shape.
bool forbiddenAt(int r, int c) {
  return ctx().board.renjuRule != 0 && mayBeForbidden(r, c) &&
         forbiddenKind(ctx().vcf.vcfLines, r, c) != 0;
}

// The forbidden test for a stone of `colour` at the empty point (r, c), without placing it:
// forbiddenKind puts the first player's stone there itself, and never forbids the second's.
bool forbiddenFor(int r, int c, int colour) { return colour == 1 && forbiddenAt(r, c); }

// Whether a stone of `side` at the four point (r, c) makes a four on a point it may play.
bool playableFour(int r, int c, int side) {
  // Outside exact mode every four point makes a four (findFour takes any run of four stones
  // and an empty point), and no point is forbidden to the side.
  if (!exactMode(side)) return true;
  placeTrial(r, c, side);
  const bool four = fourReplyPointIn(ctx().vcf.vcfLines, r, c, fourDirections(r, c, side)) != 0 &&
                    !forbiddenAt(r, c);
  takeBackTrial(r, c);
  return four;
}

// The entry of the current key, or nullptr.
const int* memoLookup() {
  VcfState& v = ctx().vcf;
  if (v.memoDisabled) return nullptr;
  const auto it = v.vcfMemo.find(v.sortedKey);
  return it == v.vcfMemo.end() ? nullptr : &it->second;
}

// Stores `result` for the current key at depth d and hands it back.
int store(int result, int d) {
  VcfState& v = ctx().vcf;
  if (!v.memoDisabled) v.vcfMemo.insert_or_assign(v.sortedKey, result + VCF_DEPTH_TAG * d);
  return result;
}

// Puts `code` at position `last` of `key` or, moving larger codes up by two, at its sorted
// place among the positions of the same parity below (attacker moves or defender replies).
void insertSorted(std::u16string& key, size_t last, char16_t code) {
  size_t k = last;
  while (k >= 2 && key[k - 2] > code) {
    key[k] = key[k - 2];
    k -= 2;
  }
  key[k] = code;
}

// Takes `code` out of the characters of `key` at positions first, first + 2, ..., closing the
// gap from above: the last of them is left free.
void removeSorted(std::u16string& key, size_t first, char16_t code) {
  size_t k = first;
  while (key[k] != code) k += 2;
  for (; k + 2 < key.size(); k += 2) key[k] = key[k + 2];
}

// The key grows by a four and its reply; its canonical form follows with each code put into
// its sorted place, so a node never sorts its key.
void pushMoves(int attackerPoint, int defenderPoint, int n) {
  VcfState& v = ctx().vcf;
  const auto attacker = static_cast<char16_t>(attackerPoint + n);
  const auto defender = static_cast<char16_t>(defenderPoint + n);
  v.vcfKey.push_back(attacker);
  v.vcfKey.push_back(defender);
  const size_t length = v.sortedKey.size();
  v.sortedKey.resize(length + 2);
  insertSorted(v.sortedKey, length, attacker);
  insertSorted(v.sortedKey, length + 1, defender);
}

void popMoves() {
  VcfState& v = ctx().vcf;
  const size_t length = v.vcfKey.size();
  removeSorted(v.sortedKey, 0, v.vcfKey[length - 2]);
  removeSorted(v.sortedKey, 1, v.vcfKey[length - 1]);
  v.sortedKey.resize(length - 2);
  v.vcfKey.resize(length - 2);
}

// With the attacker's four on point j = (r, c) in place: the defender answers at its reported
// completion point q. The attacker wins when that reply is forbidden to the defender, or when
// the line goes on to a win one level down. Both stones are taken back before returning.
bool replyLoses(int j, int r, int c, int q, int side, int d, int n) {
  VcfState& v = ctx().vcf;
  const auto [qr, qc] = windowPoint(q, n);
  if (forbiddenFor(qr, qc, -side)) {
    takeBackTrial(r, c);
    return true;
  }
  placeTrial(qr, qc, -side);
  pushMoves(j, q, n);
  RunMaskSave save;
  save.count = -1;
  v.runSave = &save;
  const int child = vcfSearch(0, side, d - 1);
  v.runSave = nullptr;
  popMoves();
  takeBackTrial(qr, qc);
  takeBackTrial(r, c);
  // A child that searched moved the run masks to its position: bring them back to this one.
  if (save.count >= 0) restoreRuns(save);
  return child < vcfNoWin(n);
}

// One node at depth d >= 1, with the trial stones of vcfKey in vcfLines.
int searchNode(int side, int d) {
  VcfState& v = ctx().vcf;
  LineArrays& lines = v.vcfLines;
  const int n = ctx().board.windowSize;
  const int noWin = vcfNoWin(n);
  const int undecided = vcfUndecided(n);
  const int defender = -side;

  RunMaskSave* save = v.runSave;
  v.runSave = nullptr;

  // 4. Memo: a point or a final no-win is reused at any depth, an open answer at its own.
  if (const int* entry = memoLookup()) {
    const int result = static_cast<int>(static_cast<uint32_t>(*entry) & MEMO_RESULT_MASK);
    const int tag = *entry / VCF_DEPTH_TAG;
    if (result <= noWin) return result;
    if (tag == d) return undecided;
  }

  // The run masks still describe the parent: add the last four and its reply.
  if (save != nullptr) {
    const size_t length = v.vcfKey.size();
    const auto [r, c] = windowPoint(v.vcfKey[length - 2] - n, n);
    const auto [qr, qc] = windowPoint(v.vcfKey[length - 1] - n, n);
    refreshRunsThrough(r, c, qr, qc, *save);
  }

  // 5. The attacker completes a five.
  const uint32_t ownFives = fivePoints(lines, side);
  if (ownFives != 0) return store(reportPoint(ownFives), d);

  // 6. The defender's fives decide what the attacker may play.
  const uint32_t defenderFives = fivePoints(lines, defender);
  if (defenderFives == 0) {
    // 7. Open-four pass: an open four on a legal point wins outright. The scan of the
    //    window in row-major order meets the open-four points in the order visited here.
    uint32_t openRows[MAX_SIDE] = {};
    if (openFourPointRows(side, openRows))
      for (int r = 0; r < n; ++r)
        for (uint32_t bits = openRows[r]; bits != 0; bits &= bits - 1) {
          const int c = std::countr_zero(bits);
          if (!forbiddenFor(r, c, side)) return store(pointIndex(r, c, n), d);
        }

    // 8. Four pass: each four, the reported reply, then the rest of the line one level down.
    //    Only the points that make four of the side's stones in a run of five with the fifth
    //    empty can make a four. (Each such run holds a stone of the side within two cells of
    //    the point, so they all pass the near-stone filter a wider scan would need.)
    //    One move from the depth limit the child is a cut-off, so a four wins only by a
    //    forbidden reply: without one possible, the reply and its stones need not be found.
    const bool replyMatters = d > 1 || (ctx().board.renjuRule != 0 && defender == 1);
    uint32_t fourRows[MAX_SIDE] = {};
    if (fourPointRows(side, fourRows))
      for (int r = 0; r < n; ++r)
        for (uint32_t bits = fourRows[r]; bits != 0; bits &= bits - 1) {
          const int c = std::countr_zero(bits);
          if (!replyMatters) {
            if (playableFour(r, c, side)) vcfSearch(0, side, 0);  // counted, and a cut-off
            continue;
          }
          placeTrial(r, c, side);
          const uint32_t four = fourReplyPointIn(lines, r, c, fourDirections(r, c, side));
          if (four == 0 || forbiddenAt(r, c)) {
            takeBackTrial(r, c);
            continue;
          }
          const int j = pointIndex(r, c, n);
          if (replyLoses(j, r, c, reportPoint(four), side, d, n)) return store(j, d);
        }
  } else if (defenderFives < REPORT_SEVERAL) {
    // 9. Forced reply: the attacker must take the defender's five point, with a four.
    const int p = reportPoint(defenderFives);
    const auto [r, c] = windowPoint(p, n);
    placeTrial(r, c, side);
    const bool pForbidden = forbiddenAt(r, c);
    if (!pForbidden && makesOpenFour(r, c, side)) {
      takeBackTrial(r, c);
      return store(p, d);
    }
    const uint32_t four =
        pForbidden ? 0 : fourReplyPointIn(lines, r, c, fourDirections(r, c, side));
    if (four == 0) {
      takeBackTrial(r, c);
    } else if (replyLoses(p, r, c, reportPoint(four), side, d, n)) {
      return store(p, d);
    }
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

std::u16string canonicalKey(const std::u16string& key) {
  std::u16string out(key.size(), u'\0');
  for (size_t i = 0; i < key.size(); ++i) insertSorted(out, i, key[i]);
  return out;
}

int vcfSearch(int outermost, int side, int depth) {
  VcfState& v = ctx().vcf;
  const int n = ctx().board.windowSize;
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
    v.linesCurrent = false;
    const int shallower = vcfSearch(1, side, d - 1);
    if (shallower < vcfNoWin(n)) return shallower;
    if (v.vcfComplete) return vcfNoWin(n);
    v.vcfComplete = true;
    v.vcfKey.clear();
    v.sortedKey.clear();
    // Every trial stone of a shallower level was taken back, so lines it built still hold.
    if (!v.linesCurrent) buildVcfLines();
    v.linesCurrent = true;
  }
  return searchNode(side, d);
}

void buildVcfLines() {
  VcfState& v = ctx().vcf;
  const int n = ctx().board.windowSize;
  // 1. A new window size moves the diagonals: build everything.
  if (n != v.linesSize) {
    buildLineArrays(v.vcfLines);
    buildLineMasks();
    v.linesSize = n;
    return;
  }
  // 2. Otherwise the lines still hold the board of the last build (every search takes its
  //    trial stones back), and the board has changed in a few points: rewrite those, and
  //    the run masks of their lines.
  uint64_t changed[DIRECTIONS] = {};
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int value = ctx().board.board[boardIndex(r, c)];
      const int held = valueAt(v.vcfLines, r, c, n);
      if (value == held) continue;
      setLinePoint(v.vcfLines, r, c, value);
      moveMaskCell(r, c, cellKind(held), cellKind(value));
      addLinesThrough(r, c, changed);
    }
  refreshRuns(changed);
}

void initVcfLines() {
  // Room for the longest key, so the search never grows these strings.
  ctx().vcf.vcfKey.reserve(2 * FULL_DEPTH);
  ctx().vcf.sortedKey.reserve(2 * FULL_DEPTH);
  ctx().vcf.linesSize = 0;
  buildVcfLines();
}
