#include "threat/vcf_masks.h"

#include <bit>
#include <cstring>

#include "engine_state.h"

namespace {

inline constexpr int FIVE_RUN = 5;
inline constexpr int FOUR_RUN = 4;
inline constexpr uint32_t FOUR_CELLS = 0xF;
inline constexpr uint32_t NINE_CELLS = 0x1FF;

int linesOf(int direction, int n) { return direction < 2 ? n : 2 * n - 1; }

// Window point at position q of line `line` of `direction`.
WindowPoint cellOfLine(int direction, int line, int q, int n) {
  switch (direction) {
    case 0: return {line, q};
    case 1: return {q, line};
    case 2: return {line - q, q};
    default: return {line - q, n - 1 - q};
  }
}

// Stone counts of the runs of five along a line, one bit plane per count bit, at each run's
// first position; allFree marks the runs whose cells are all own stones or empty points.
struct RunCounts {
  uint32_t allFree;
  uint32_t units;
  uint32_t twos;
  uint32_t fours;
};

RunCounts countRuns(uint32_t own, uint32_t empty) {
  const uint32_t free = own | empty;
  const uint32_t freeTwo = free & free >> 1;
  const uint32_t allFree = freeTwo & freeTwo >> 2 & free >> (FIVE_RUN - 1);
  // A bitwise adder over the five shifted stone masks.
  const uint32_t a = own, b = own >> 1, c = own >> 2, d = own >> 3, e = own >> 4;
  const uint32_t ones = a ^ b ^ c;
  const uint32_t carry = (a & b) | (c & (a ^ b));
  const uint32_t carry2 = (ones & d) | (e & (ones ^ d));
  return {allFree, ones ^ d ^ e, carry ^ carry2, carry & carry2};
}

// The first positions of the free runs holding exactly `stones` stones.
constexpr uint32_t runsWith(const RunCounts& k, int stones) {
  const auto plane = [stones](int bit, uint32_t p) { return (stones >> bit & 1) != 0 ? p : ~p; };
  return k.allFree & plane(0, k.units) & plane(1, k.twos) & plane(2, k.fours);
}

// Every cell of the runs starting at the set bits of `runs`.
constexpr uint32_t runCells(uint32_t runs) {
  const uint32_t two = runs | runs << 1;
  return two | two << 2 | runs << (FIVE_RUN - 1);
}

void setLineBit(uint64_t& set, int line, bool on) {
  set = (set & ~(uint64_t{1} << line)) | uint64_t{on} << line;
}

// Whether a mask has three bits or more: fewer stones make no run worth a mask.
constexpr bool threeOrMore(uint32_t bits) {
  bits &= bits - 1;
  bits &= bits - 1;
  return bits != 0;
}

void refreshLine(VcfLineMasks& m, int d, int line) {
  const uint32_t empty = m.cells[VCF_EMPTY][d][line];
  for (int colour = 0; colour < VCF_COLOURS; ++colour) {
    const uint32_t own = m.cells[colour][d][line];
    uint32_t stones = 0;
    uint32_t points = 0;
    if (threeOrMore(own)) {
      const RunCounts counts = countRuns(own, empty);
      stones = runCells(runsWith(counts, FOUR_RUN)) & own;
      points = runCells(runsWith(counts, FOUR_RUN - 1)) & empty;
    }
    m.fourRunStones[colour][d][line] = stones;
    m.threeRunEmpties[colour][d][line] = points;
    setLineBit(m.fourRunLines[colour][d], line, stones != 0);
    setLineBit(m.threeRunLines[colour][d], line, points != 0);
  }
}

// Calls visit(r, c) for every set cell of `cells` over the lines flagged in `lineSets`.
template <typename Visit>
void visitCells(const uint64_t* lineSets, const uint32_t (*cells)[LINE_COUNT], int n, Visit visit) {
  for (int d = 0; d < DIRECTIONS; ++d)
    for (uint64_t lines = lineSets[d]; lines != 0; lines &= lines - 1) {
      const int line = std::countr_zero(lines);
      for (uint32_t bits = cells[d][line]; bits != 0; bits &= bits - 1) {
        const WindowPoint p = cellOfLine(d, line, std::countr_zero(bits), n);
        visit(p.r, p.c);
      }
    }
}

}  // namespace

void buildLineMasks() {
  VcfLineMasks& m = ctx().vcf.masks;
  const int n = ctx().board.windowSize;
  std::memset(&m, 0, sizeof m);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int kind = cellKind(ctx().board.board[boardIndex(r, c)]);
      for (int d = 0; d < DIRECTIONS; ++d) {
        const LinePosition lp = linePosition(d, r, c, n);
        m.cells[kind][d][lp.line] |= uint32_t{1} << lp.position;
      }
    }
  for (int d = 0; d < DIRECTIONS; ++d)
    for (int line = 0; line < linesOf(d, n); ++line) refreshLine(m, d, line);
}

void moveMaskCell(int r, int c, int from, int to) {
  uint32_t(&cells)[VCF_CELL_KINDS][DIRECTIONS][LINE_COUNT] = ctx().vcf.masks.cells;
  const int n = ctx().board.windowSize;
  for (int d = 0; d < DIRECTIONS; ++d) {
    const LinePosition lp = linePosition(d, r, c, n);
    const uint32_t bit = uint32_t{1} << lp.position;
    cells[from][d][lp.line] &= ~bit;
    cells[to][d][lp.line] |= bit;
  }
}

void addLinesThrough(int r, int c, uint64_t* lines) {
  const int n = ctx().board.windowSize;
  for (int d = 0; d < DIRECTIONS; ++d) lines[d] |= uint64_t{1} << linePosition(d, r, c, n).line;
}

void refreshRuns(const uint64_t* lines) {
  VcfLineMasks& m = ctx().vcf.masks;
  for (int d = 0; d < DIRECTIONS; ++d)
    for (uint64_t set = lines[d]; set != 0; set &= set - 1)
      refreshLine(m, d, std::countr_zero(set));
}

void refreshRunsThrough(int r1, int c1, int r2, int c2, RunMaskSave& save) {
  VcfLineMasks& m = ctx().vcf.masks;
  uint64_t lines[DIRECTIONS] = {};
  addLinesThrough(r1, c1, lines);
  addLinesThrough(r2, c2, lines);
  std::memcpy(save.fourRunLines, m.fourRunLines, sizeof m.fourRunLines);
  std::memcpy(save.threeRunLines, m.threeRunLines, sizeof m.threeRunLines);
  save.count = 0;
  for (int d = 0; d < DIRECTIONS; ++d)
    for (uint64_t set = lines[d]; set != 0; set &= set - 1) {
      const int line = std::countr_zero(set);
      const int k = save.count++;
      save.direction[k] = static_cast<uint8_t>(d);
      save.line[k] = static_cast<uint8_t>(line);
      for (int colour = 0; colour < VCF_COLOURS; ++colour) {
        save.fourRunStones[k][colour] = m.fourRunStones[colour][d][line];
        save.threeRunEmpties[k][colour] = m.threeRunEmpties[colour][d][line];
      }
      refreshLine(m, d, line);
    }
}

void restoreRuns(const RunMaskSave& save) {
  VcfLineMasks& m = ctx().vcf.masks;
  std::memcpy(m.fourRunLines, save.fourRunLines, sizeof m.fourRunLines);
  std::memcpy(m.threeRunLines, save.threeRunLines, sizeof m.threeRunLines);
  for (int k = 0; k < save.count; ++k)
    for (int colour = 0; colour < VCF_COLOURS; ++colour) {
      m.fourRunStones[colour][save.direction[k]][save.line[k]] = save.fourRunStones[k][colour];
      m.threeRunEmpties[colour][save.direction[k]][save.line[k]] = save.threeRunEmpties[k][colour];
    }
}

bool fourRunStoneRows(int colour, uint32_t* rows) {
  const VcfLineMasks& m = ctx().vcf.masks;
  const int kind = stoneKind(colour);
  bool any = false;
  visitCells(m.fourRunLines[kind], m.fourRunStones[kind], ctx().board.windowSize,
             [&](int r, int c) {
               rows[r] |= uint32_t{1} << c;
               any = true;
             });
  return any;
}

bool fourPointRows(int colour, uint32_t* rows) {
  const VcfLineMasks& m = ctx().vcf.masks;
  const int kind = stoneKind(colour);
  bool any = false;
  visitCells(m.threeRunLines[kind], m.threeRunEmpties[kind], ctx().board.windowSize,
             [&](int r, int c) {
               rows[r] |= uint32_t{1} << c;
               any = true;
             });
  return any;
}

bool openFourPointRows(int colour, uint32_t* rows) {
  const VcfLineMasks& m = ctx().vcf.masks;
  const int kind = stoneKind(colour);
  const int n = ctx().board.windowSize;
  const bool exact = exactMode(colour);
  bool any = false;
  // Such a point lies in a window of four cells that becomes four stones, with an empty point
  // on either side: a run of five with three stones, so only lines with one need a look.
  for (int d = 0; d < DIRECTIONS; ++d)
    for (uint64_t set = m.threeRunLines[kind][d]; set != 0; set &= set - 1) {
      const int line = std::countr_zero(set);
      const uint32_t own = m.cells[kind][d][line];
      const uint32_t empty = m.cells[VCF_EMPTY][d][line];
      // First positions u of the four-cell windows with three stones and one empty point,
      // empty points at u - 1 and u + 4 and, in exact mode, no stone at u - 2 or u + 5.
      const uint32_t free = own | empty;
      const uint32_t e0 = empty, e1 = empty >> 1, e2 = empty >> 2, e3 = empty >> 3;
      const uint32_t odd = e0 ^ e1 ^ e2 ^ e3;
      const uint32_t twoOrMore = (e0 & e1) | (e2 & e3) | ((e0 | e1) & (e2 | e3));
      uint32_t windows = free & free >> 1 & free >> 2 & free >> 3 & odd & ~twoOrMore &
                         empty << 1 & empty >> FOUR_RUN;
      if (exact) windows &= ~(own << 2) & ~(own >> FIVE_RUN);
      uint32_t points = 0;
      for (int k = 0; k < FOUR_RUN; ++k) points |= windows << k;
      for (uint32_t bits = points & empty; bits != 0; bits &= bits - 1) {
        const WindowPoint p = cellOfLine(d, line, std::countr_zero(bits), n);
        rows[p.r] |= uint32_t{1} << p.c;
        any = true;
      }
    }
  return any;
}

unsigned fourDirections(int r, int c, int colour) {
  const VcfLineMasks& m = ctx().vcf.masks;
  const int n = ctx().board.windowSize;
  const int kind = stoneKind(colour);
  unsigned directions = 0;
  for (int d = 0; d < DIRECTIONS; ++d) {
    const LinePosition lp = linePosition(d, r, c, n);
    directions |= (m.threeRunEmpties[kind][d][lp.line] >> lp.position & 1u) << d;
  }
  return directions;
}

bool mayBeForbidden(int r, int c) {
  const VcfLineMasks& m = ctx().vcf.masks;
  const int n = ctx().board.windowSize;
  int crowded = 0;
  for (int d = 0; d < DIRECTIONS; ++d) {
    const LinePosition lp = linePosition(d, r, c, n);
    uint32_t others = m.cells[VCF_FIRST_STONES][d][lp.line] & ~(uint32_t{1} << lp.position);
    // Cells lp.position - 4 .. lp.position + 4.
    const uint32_t near = others & (NINE_CELLS << lp.position) >> FOUR_RUN;
    crowded += (near & (near - 1)) != 0;
    others &= others - 1;
    others &= others - 1;
    others &= others - 1;
    if (others != 0) return true;
  }
  return crowded >= 2;
}

bool makesOpenFour(int r, int c, int colour) {
  const VcfLineMasks& m = ctx().vcf.masks;
  const int n = ctx().board.windowSize;
  const int kind = stoneKind(colour);
  const bool exact = exactMode(colour);
  for (int d = 0; d < DIRECTIONS; ++d) {
    const LinePosition lp = linePosition(d, r, c, n);
    const uint32_t bit = uint32_t{1} << lp.position;
    const uint32_t own = m.cells[kind][d][lp.line] | bit;
    const uint32_t empty = m.cells[VCF_EMPTY][d][lp.line] & ~bit;
    // First positions u of four own stones with an empty point on either side; in exact
    // mode no own stone one further out (that would make six). Only the fours through
    // the stone count: u in lp.position - 3 .. lp.position.
    uint32_t open = own & own >> 1 & own >> 2 & own >> 3 & empty << 1 & empty >> FOUR_RUN;
    if (exact) open &= ~(own << 2) & ~(own >> FIVE_RUN);
    if ((open & ((FOUR_CELLS << lp.position) >> (FOUR_RUN - 1))) != 0) return true;
  }
  return false;
}
