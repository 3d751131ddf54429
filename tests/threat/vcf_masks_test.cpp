// The bit-mask view of the VCF lines against the line-buffer detectors and the forbidden-point
// test, on random positions of three window sizes in the three rule sets: the masks brought up
// to a new board equal masks built from scratch, every question the search asks of them gets
// the detectors' answer, and no forbidden point escapes the filter in front of the test.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/renju.h"
#include "board/threats.h"
#include "engine_state.h"
#include "support/position.h"
#include "threat/scanners.h"
#include "threat/vcf.h"

namespace {

std::vector<std::string> randomPosition(std::mt19937& rng, int n) {
  std::vector<std::string> rows(n, std::string(n, '.'));
  const int stones = n * n / 4 + static_cast<int>(rng() % (n * n / 4));
  for (int k = 0; k < stones; ++k) rows[rng() % n][rng() % n] = k % 2 == 0 ? 'X' : 'O';
  return rows;
}

bool nearOwnStone(const LineArrays& lines, int r, int c, int n, int colour) {
  for (int dr = -2; dr <= 2; ++dr)
    for (int dc = -2; dc <= 2; ++dc) {
      const bool onLine = dr == 0 || dc == 0 || dr == dc || dr == -dc;
      if ((dr != 0 || dc != 0) && onLine && inWindow(r + dr, c + dc, n) &&
          valueAt(lines, r + dr, c + dc, n) == colour)
        return true;
    }
  return false;
}

TEST(VcfMasks, AgreeWithTheLineDetectors) {
  std::mt19937 rng(7);
  int opens = 0;
  int fours = 0;
  int forbidden = 0;
  for (int trial = 0; trial < 60; ++trial) {
    // Trials in pairs of one size: the second keeps the lines of the first, so only the
    // points that differ are rewritten.
    constexpr int SIZES[] = {9, 15, 20};
    const int n = SIZES[trial / 2 % 3];
    const Rule rule = static_cast<Rule>(trial / 6 % 3);
    loadPosition(randomPosition(rng, n), rule);
    if (trial % 2 == 0) initVcfLines();
    buildVcfLines();
    const VcfLineMasks kept = ctx().vcf.masks;
    buildLineMasks();
    ASSERT_EQ(std::memcmp(&kept, &ctx().vcf.masks, sizeof kept), 0) << trial;
    LineArrays lines = ctx().vcf.vcfLines;
    LineArrays fresh = lines;
    buildLineArrays(fresh);
    ASSERT_EQ(std::memcmp(&fresh, &lines, sizeof lines), 0) << trial;

    for (int colour : {1, -1}) {
      uint32_t rows[MAX_SIDE] = {};
      const uint32_t fives = scanFivePoints(lines, colour);
      EXPECT_EQ(fourRunStoneRows(colour, rows) ? scanFivePoints(lines, colour, rows) : 0, fives);

      uint32_t openRows[MAX_SIDE] = {};
      openFourPointRows(colour, openRows);
      uint32_t fourRows[MAX_SIDE] = {};
      fourPointRows(colour, fourRows);
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
          if (valueAt(lines, r, c, n) != 0) continue;
          const int j = pointIndex(r, c, n);
          const unsigned directions = fourDirections(r, c, colour);
          const bool open = makesOpenFour(r, c, colour);
          if (colour == 1 && forbiddenKind(lines, r, c) != 0) {
            EXPECT_TRUE(mayBeForbidden(r, c)) << trial << " " << j;
            ++forbidden;
          }
          setLinePoint(lines, r, c, colour);
          const uint32_t report = fourReplyPoint(lines, r, c);
          EXPECT_EQ(open, hasOpenFourAt(lines, r, c) == 1) << trial << " " << j;
          EXPECT_EQ(open, (openRows[r] >> c & 1) != 0) << trial << " " << j;
          EXPECT_EQ(fourReplyPointIn(lines, r, c, directions), report) << trial << " " << j;
          setLinePoint(lines, r, c, 0);
          opens += open;
          fours += report != 0;
          // The four points are exactly those with a four direction, a superset of the fours
          // and open fours (the fours themselves outside exact mode), all of them near a
          // stone of the colour.
          EXPECT_EQ((fourRows[r] >> c & 1) != 0, directions != 0) << trial << " " << j;
          if (!exactMode(colour)) {
            EXPECT_EQ(report != 0, directions != 0) << trial << " " << j;
          }
          if (directions == 0) {
            EXPECT_FALSE(open || report != 0) << trial << " " << j;
            continue;
          }
          EXPECT_TRUE(nearOwnStone(lines, r, c, n, colour)) << trial << " " << j;
        }
    }
  }
  // The positions must be rich enough for the comparison to mean something.
  EXPECT_GT(opens, 100);
  EXPECT_GT(fours, 1000);
  EXPECT_GT(forbidden, 20);
}

}  // namespace
