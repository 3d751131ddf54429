#include "board/line_class.h"

#include "board/board.h"
#include "engine_state.h"

namespace {

// The classifier reads CLASSIFIER_REACH cells on each side of the point: a five through the
// point never uses a cell farther away, and in exact mode the fifth cell decides whether a
// five would be six.
constexpr int LEFT_MOST = -CLASSIFIER_REACH;

// Known cells of one table entry, positions -5..5 relative to the point.
struct EntryCells {
  int f;      // free cells to the left
  int d;      // free cells to the right
  int stone;  // bit p + 5 set where position p holds the colour (bit 5 is the point itself)

  constexpr bool inside(int p) const { return p >= -f && p <= d; }
  constexpr bool own(int p) const { return inside(p) && ((stone >> (p - LEFT_MOST)) & 1) != 0; }
};

// Unpacks the stone bits v of an entry: read from the far left (-f) to the far right (d),
// the point itself left out.
constexpr EntryCells unpackEntry(int f, int d, int v) {
  EntryCells e{f, d, 1 << (0 - LEFT_MOST)};
  for (int p = 1; p <= d; ++p)
    if ((v >> (d - p)) & 1) e.stone |= 1 << (p - LEFT_MOST);
  for (int p = 1; p <= f; ++p)
    if ((v >> (d + p - 1)) & 1) e.stone |= 1 << (-p - LEFT_MOST);
  return e;
}

constexpr uint8_t packEntry(int cls, int count) { return static_cast<uint8_t>(cls * 16 + count); }

constexpr int bitCount(int x) {
  int n = 0;
  for (; x != 0; x &= x - 1) ++n;
  return n;
}

// Run length after filling the empty cell e beside the run lo..hi.
constexpr int runAfterFilling(const EntryCells& e, int lo, int hi, int cell) {
  int len = hi - lo + 2;
  if (cell < lo)
    for (int p = cell - 1; e.own(p); --p) ++len;
  else
    for (int p = cell + 1; e.own(p); ++p) ++len;
  return len;
}

// The table entry given by the shape rule alone (the listed exceptions not applied).
constexpr uint8_t ruleEntry(bool exact, int f, int d, int v) {
  const EntryCells e = unpackEntry(f, d, v);

  // 1. The run through the point: five, or six and more.
  int lo = 0;
  int hi = 0;
  while (e.own(lo - 1)) --lo;
  while (e.own(hi + 1)) ++hi;
  const int len = hi - lo + 1;
  if (len >= 6) return packEntry(exact ? CLASS_OVERLINE : CLASS_FIVE, 1);
  if (len == 5) return packEntry(CLASS_FIVE, 1);

  // 2. Completion points beside the run.
  int completions = 0;
  const int beside[2] = {lo - 1, hi + 1};
  for (const int cell : beside) {
    if (!e.inside(cell)) continue;
    const int grown = runAfterFilling(e, lo, hi, cell);
    if (exact ? grown == 5 : grown >= 5) ++completions;
  }
  if (completions == 2 && len == 4) return packEntry(CLASS_OPEN_FOUR, 1);
  if (completions > 0) return packEntry(CLASS_FOUR, completions);

  // 3. Five-windows through the point, grouped by the stones they hold.
  int sets[CLASSIFIER_REACH] = {};
  int windows = 0;
  for (int s = -4; s <= 0; ++s) {
    if (!e.inside(s) || !e.inside(s + 4)) continue;
    if (exact && (e.own(s - 1) || e.own(s + 5))) continue;
    sets[windows++] = e.stone & (31 << (s - LEFT_MOST));
  }
  if (windows == 0) return packEntry(CLASS_NONE, 0);
  int k = 0;
  int n = 0;
  for (int i = 0; i < windows; ++i) {
    int same = 0;
    for (int j = 0; j < windows; ++j) same += sets[j] == sets[i] ? 1 : 0;
    const int size = bitCount(sets[i]);
    if (size > k || (size == k && same > n)) {
      k = size;
      n = same;
    }
  }
  // K = 1: classes 1, 2; K = 2: classes 3..6; K = 3: classes 7..9.
  switch (k) {
    case 1: return packEntry(n == 1 ? 1 : 2, 1);
    case 2: return packEntry(2 + n, 1);
    default: return packEntry(6 + n, 1);
  }
}

// Exact-mode entries that hold class 2 where the rule gives class 1: a lone stone whose only
// other stones form a block at the far end or ends of its free cells.
struct LoneStoneException {
  int f;
  int d;
  int stones[4];  // positions of the other stones, 0 marks an unused slot
};
constexpr LoneStoneException LONE_STONE_EXCEPTIONS[] = {
    {2, 5, {4, 5}},           {3, 5, {3, 4, 5}},        {4, 5, {2, 3, 4, 5}},
    {5, 2, {-5, -4}},         {5, 3, {-5, -4, -3}},     {5, 4, {-5, -4, -3, -2}},
    {5, 5, {2, 3, 4, 5}},     {5, 5, {-5, 3, 4, 5}},    {5, 5, {-5, -4, 4, 5}},
    {5, 5, {-5, -4, -3, 5}},  {5, 5, {-5, -4, -3, -2}},
};

// Stone bits v of an entry from the positions of its stones.
constexpr int stoneBits(int d, const int (&stones)[4]) {
  int v = 0;
  for (const int p : stones) {
    if (p > 0) v |= 1 << (d - p);
    if (p < 0) v |= 1 << (d - p - 1);
  }
  return v;
}

struct LineClassBytes {
  uint8_t at[LINE_CLASS_ENTRIES];
};

constexpr LineClassBytes generateTable() {
  LineClassBytes t{};
  for (int exact = 0; exact <= 1; ++exact)
    for (int f = 0; f <= CLASSIFIER_REACH; ++f)
      for (int d = 0; d <= CLASSIFIER_REACH; ++d)
        for (int v = 0; v < (1 << (f + d)); ++v)
          t.at[lineClassIndex(exact != 0, f, d, v)] = ruleEntry(exact != 0, f, d, v);
  for (const LoneStoneException& x : LONE_STONE_EXCEPTIONS)
    t.at[lineClassIndex(true, x.f, x.d, stoneBits(x.d, x.stones))] = packEntry(2, 1);
  return t;
}

constexpr bool exceptionsDepartFromRule() {
  for (const LoneStoneException& x : LONE_STONE_EXCEPTIONS)
    if (ruleEntry(true, x.f, x.d, stoneBits(x.d, x.stones)) != packEntry(1, 1)) return false;
  return true;
}
static_assert(exceptionsDepartFromRule());

constexpr LineClassBytes GENERATED = generateTable();

}  // namespace

// The exported array is initialised element by element from the compile-time table, so it is
// constant-initialised data with no start-up work.
#define LC_E1(i) GENERATED.at[(i)],
#define LC_E10(i) LC_E1((i) + 0) LC_E1((i) + 1) LC_E1((i) + 2) LC_E1((i) + 3) LC_E1((i) + 4) \
    LC_E1((i) + 5) LC_E1((i) + 6) LC_E1((i) + 7) LC_E1((i) + 8) LC_E1((i) + 9)
#define LC_E100(i) LC_E10((i) + 0) LC_E10((i) + 10) LC_E10((i) + 20) LC_E10((i) + 30) \
    LC_E10((i) + 40) LC_E10((i) + 50) LC_E10((i) + 60) LC_E10((i) + 70) LC_E10((i) + 80) \
    LC_E10((i) + 90)
#define LC_E1000(i) LC_E100((i) + 0) LC_E100((i) + 100) LC_E100((i) + 200) LC_E100((i) + 300) \
    LC_E100((i) + 400) LC_E100((i) + 500) LC_E100((i) + 600) LC_E100((i) + 700) \
    LC_E100((i) + 800) LC_E100((i) + 900)

static_assert(LINE_CLASS_ENTRIES == 7938);
const uint8_t LINE_CLASS_TABLE[LINE_CLASS_ENTRIES] = {
    LC_E1000(0) LC_E1000(1000) LC_E1000(2000) LC_E1000(3000) LC_E1000(4000) LC_E1000(5000)
    LC_E1000(6000)
    LC_E100(7000) LC_E100(7100) LC_E100(7200) LC_E100(7300) LC_E100(7400) LC_E100(7500)
    LC_E100(7600) LC_E100(7700) LC_E100(7800)
    LC_E10(7900) LC_E10(7910) LC_E10(7920)
    LC_E1(7930) LC_E1(7931) LC_E1(7932) LC_E1(7933) LC_E1(7934) LC_E1(7935) LC_E1(7936)
    LC_E1(7937)
};

#undef LC_E1
#undef LC_E10
#undef LC_E100
#undef LC_E1000

int classifyLine(const LineBuffer& b, int q) {
  const int a = b.at(q);
  if (a != 1 && a != -1) return 0;

  // Free cells to the right (most significant bit nearest the point) and to the left (least
  // significant bit nearest the point); the first blocked cell ends each scan.
  int d = 0;
  int right = 0;
  for (; d < CLASSIFIER_REACH; ++d) {
    const int cell = b.at(q + 1 + d);
    if (cell != 0 && cell != a) break;
    right = right * 2 + (cell == a ? 1 : 0);
  }
  int f = 0;
  int left = 0;
  for (; f < CLASSIFIER_REACH; ++f) {
    const int cell = b.at(q - 1 - f);
    if (cell != 0 && cell != a) break;
    left |= (cell == a ? 1 : 0) << f;
  }

  // exactMode(a), read here without a call: the classifier is on the innermost search path.
  const BoardState& rules = ctx().board;
  const bool exact = rules.exactFiveRule != 0 || (rules.renjuRule != 0 && a == 1);
  return lineClassCode(exact, f, d, (left << d) | right);
}
