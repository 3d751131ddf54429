// The continuous-four search against a plain brute-force solver on random positions, in
// free-style and exactly five. The solver knows nothing of line buffers, point lists, the
// candidate filter or the memo: it finds fives and fours by trying stones and measuring runs,
// and searches every level without remembering anything. It follows the same rules of play
// (the defender answers a four at its completion point, a defender four forces the attacker's
// move, an open four ends the line, two completion points win one move later) and the same
// move order, so it must give the same answer, including NO_WIN against UNDECIDED.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine_state.h"
#include "support/position.h"
#include "threat/vcf.h"

namespace {

constexpr int SIDE = 10;
constexpr int STEPS[4][2] = {{0, 1}, {1, 0}, {-1, 1}, {-1, -1}};

struct Point {
  int r;
  int c;
};

class Solver {
 public:
  Solver(const std::vector<std::string>& rows, bool exact) : exact_(exact) {
    for (int r = 0; r < SIDE; ++r)
      for (int c = 0; c < SIDE; ++c) g_[r][c] = rows[r][c] == 'X' ? 1 : rows[r][c] == 'O' ? -1 : 0;
  }

  // The answer of an outermost call with the requested depth; `fives` receives the attacker's
  // five points when the answer is one of them (any of them may be reported).
  int solve(int side, int request, std::vector<Point>& fives) {
    winLevel = 0;
    const int depth = request == 8 ? 5 : std::min(request, 4);
    fives = fivePoints(side);
    if (depth == 0) return SIDE * SIDE + 1;
    for (int level = 1; level <= depth; ++level) {
      cutOff_ = false;
      const int move = node(side, level);
      winLevel = level;
      if (move >= 0) return move;
      if (!cutOff_) return SIDE * SIDE;
    }
    return SIDE * SIDE + 1;
  }

  int winLevel = 0;  // the level of the last answer

  // Neither colour has a five point or a move to an open four: no win at level 1.
  bool quiet() {
    for (int a : {1, -1}) {
      if (!fivePoints(a).empty()) return false;
      for (int r = 0; r < SIDE; ++r)
        for (int c = 0; c < SIDE; ++c) {
          if (g_[r][c] != 0) continue;
          g_[r][c] = a;
          const bool open = openFour(r, c);
          g_[r][c] = 0;
          if (open) return false;
        }
    }
    return true;
  }

 private:
  bool inside(int r, int c) const { return r >= 0 && r < SIDE && c >= 0 && c < SIDE; }

  // Length of the run of colour a through (r, c) in one direction, (r, c) included.
  int run(int r, int c, int d, int a) const {
    int length = 1;
    for (int s : {1, -1}) {
      int rr = r + s * STEPS[d][0];
      int cc = c + s * STEPS[d][1];
      while (inside(rr, cc) && g_[rr][cc] == a) {
        ++length;
        rr += s * STEPS[d][0];
        cc += s * STEPS[d][1];
      }
    }
    return length;
  }

  bool wins(int length) const { return exact_ ? length == 5 : length >= 5; }

  std::vector<Point> fivePoints(int a) {
    std::vector<Point> out;
    for (int r = 0; r < SIDE; ++r)
      for (int c = 0; c < SIDE; ++c) {
        if (g_[r][c] != 0) continue;
        g_[r][c] = a;
        for (int d = 0; d < 4; ++d)
          if (wins(run(r, c, d, a))) {
            out.push_back({r, c});
            break;
          }
        g_[r][c] = 0;
      }
    return out;
  }

  // Empty points that complete a five together with the stone at (r, c).
  std::vector<Point> completions(int r, int c) {
    const int a = g_[r][c];
    std::vector<Point> out;
    for (int d = 0; d < 4; ++d)
      for (int t = -4; t <= 4; ++t) {
        const int rr = r + t * STEPS[d][0];
        const int cc = c + t * STEPS[d][1];
        if (t == 0 || !inside(rr, cc) || g_[rr][cc] != 0) continue;
        g_[rr][cc] = a;
        bool joined = true;
        for (int u = std::min(0, t); u <= std::max(0, t); ++u)
          joined = joined && g_[r + u * STEPS[d][0]][c + u * STEPS[d][1]] == a;
        if (joined && wins(run(rr, cc, d, a))) out.push_back({rr, cc});
        g_[rr][cc] = 0;
      }
    return out;
  }

  int cell(int r, int c) const { return inside(r, c) ? g_[r][c] : OFF_BOARD; }

  // Exactly four in a row through (r, c) with both ends empty (and, needing exactly five,
  // no own stone just beyond either end).
  bool openFour(int r, int c) const {
    const int a = g_[r][c];
    for (int d = 0; d < 4; ++d) {
      if (run(r, c, d, a) != 4) continue;
      int low = 0;
      while (cell(r + (low - 1) * STEPS[d][0], c + (low - 1) * STEPS[d][1]) == a) --low;
      const auto at = [&](int u) { return cell(r + u * STEPS[d][0], c + u * STEPS[d][1]); };
      if (at(low - 1) != 0 || at(low + 4) != 0) continue;
      if (exact_ && (at(low - 2) == a || at(low + 5) == a)) continue;
      return true;
    }
    return false;
  }

  // After the attacker's four at (r, c): does the line win with d - 1 moves left?
  bool fourWins(int r, int c, int side, int d) {
    const std::vector<Point> replies = completions(r, c);
    if (replies.empty()) return false;
    if (d - 1 == 0) {
      cutOff_ = true;
      return false;
    }
    if (replies.size() >= 2) return true;  // the reply blocks one, the other is a five
    g_[replies[0].r][replies[0].c] = -side;
    const bool win = node(side, d - 1) >= 0;
    g_[replies[0].r][replies[0].c] = 0;
    return win;
  }

  // A winning first move within d attacker moves, or -1.
  int node(int side, int d) {
    const std::vector<Point> own = fivePoints(side);
    if (!own.empty()) return own[0].c * SIDE + own[0].r;
    const std::vector<Point> theirs = fivePoints(-side);
    if (theirs.size() >= 2) return -1;
    if (theirs.size() == 1) {
      const Point p = theirs[0];
      g_[p.r][p.c] = side;
      const bool win = openFour(p.r, p.c) || fourWins(p.r, p.c, side, d);
      g_[p.r][p.c] = 0;
      return win ? p.c * SIDE + p.r : -1;
    }
    for (int pass = 0; pass < 2; ++pass)
      for (int r = 0; r < SIDE; ++r)
        for (int c = 0; c < SIDE; ++c) {
          if (g_[r][c] != 0) continue;
          g_[r][c] = side;
          const bool win = pass == 0 ? openFour(r, c) : fourWins(r, c, side, d);
          g_[r][c] = 0;
          if (win) return c * SIDE + r;
        }
    return -1;
  }

  int g_[SIDE][SIDE];
  bool exact_;
  bool cutOff_ = false;
};

bool hasRunOfFive(const std::vector<std::string>& rows) {
  for (int r = 0; r < SIDE; ++r)
    for (int c = 0; c < SIDE; ++c) {
      if (rows[r][c] == '.') continue;
      for (const auto& step : STEPS) {
        int length = 0;
        for (int rr = r, cc = c; rr >= 0 && rr < SIDE && cc >= 0 && cc < SIDE &&
                                 rows[rr][cc] == rows[r][c];
             rr += step[0], cc += step[1])
          ++length;
        if (length >= 5) return true;
      }
    }
  return false;
}

// Stones clustered in the middle of a 10 x 10 window, dense enough for fours of both colours.
std::vector<std::string> randomPosition(std::mt19937& rng) {
  for (;;) {
    std::vector<std::string> rows(SIDE, std::string(SIDE, '.'));
    const int xs = 8 + static_cast<int>(rng() % 7);
    const int os = xs - static_cast<int>(rng() % 3);
    for (int k = 0; k < xs + os; ++k) {
      int r;
      int c;
      do {
        r = 1 + static_cast<int>(rng() % 8);
        c = 1 + static_cast<int>(rng() % 8);
      } while (rows[r][c] != '.');
      rows[r][c] = k < xs ? 'X' : 'O';
    }
    if (!hasRunOfFive(rows)) return rows;
  }
}

TEST(VcfReference, RandomPositionsAgreeWithBruteForce) {
  engine.stop.stopState = STOP_RUNNING;
  engine.stop.searchAborted = false;
  engine.settings.computeVcf = 1;
  ctx().vcf.memoDisabled = false;
  std::mt19937 rng(20240611);
  int outcomes[3] = {};  // wins, NO_WIN, UNDECIDED
  int winsAtLevel[6] = {};
  for (int trial = 0; trial < 1000; ++trial) {
    // Every other position is quiet, so that its wins take two moves or more.
    std::vector<std::string> rows = randomPosition(rng);
    while (trial % 2 == 1 && !Solver(rows, false).quiet()) rows = randomPosition(rng);
    for (Rule rule : {Rule::Free, Rule::ExactFive}) {
      loadPosition(rows, rule);
      Solver solver(rows, rule == Rule::ExactFive);
      for (int side : {1, -1})
        for (int request : {8, 7, 3}) {
          std::vector<Point> fives;
          const int expected = solver.solve(side, request, fives);
          const int got = vcfSearch(1, side, request);
          const std::string where = "trial " + std::to_string(trial) + " rule " +
                                    std::to_string(static_cast<int>(rule)) + " side " +
                                    std::to_string(side) + " request " + std::to_string(request);
          if (fives.size() > 1) {
            // The engine reports the five point its scanner names; any of them is right.
            EXPECT_TRUE(std::any_of(fives.begin(), fives.end(),
                                    [got](Point p) { return p.c * SIDE + p.r == got; }))
                << where;
          } else {
            EXPECT_EQ(got, expected) << where;
          }
          ++outcomes[expected < SIDE * SIDE ? 0 : expected - SIDE * SIDE + 1];
          if (expected < SIDE * SIDE) ++winsAtLevel[solver.winLevel];
        }
    }
  }
  // The generator must give every kind of answer, or the comparison proves little.
  EXPECT_GT(outcomes[0], 100);
  EXPECT_GT(outcomes[1], 100);
  EXPECT_GT(outcomes[2], 100);
  EXPECT_GT(winsAtLevel[4] + winsAtLevel[5], 30) << winsAtLevel[4] << " " << winsAtLevel[5];
}

}  // namespace
