/*
 * Turns played games into samples for fitting the evaluation weights. collectPositions replays
 * each parsed game through loadGamePosition, drops the positions that settledBy finds decided, and
 * has describePosition record the rest. They all share the global engine state, so a position must
 * be loaded, with its pattern tables refreshed, before it is judged or described.
 */
#include "positions.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Value/ValueW.h"
#include "board/board.h"
#include "board/patterns.h"
#include "control/stop.h"
#include "decision/search_driver.h"
#include "decision/think_driver.h"
#include "engine_state.h"
#include "protocol/settings.h"
#include "threat/vcf.h"

namespace tune {

namespace {

// Pair indexes from which a point decides the evaluation: for the side to move a four-three
// or better, for the side that moved a five.
inline constexpr int FIRST_DECISIVE_TO_MOVE = 64;
inline constexpr int FIRST_DECISIVE_IDLE = 79;

// The shape term: the evaluation with every weight zero and a shape weight of one.
int shapeTerm(int side) {
  double* params = engine.settings.params;
  double saved[PARAM_COUNT];
  std::copy(params, params + PARAM_COUNT, saved);
  // With these weights and the tempo offset at zero, the evaluation reduces to 0 - 0 + 1 * shape.
  std::fill(params, params + EVAL_ENTRIES, 0.0);
  params[TEMPO_OFFSET] = 0.0;
  params[SHAPE_WEIGHT] = 1.0;
  const double value = evaluatePosition(side);
  // The engine's live parameters were overwritten above, so they must be back before anything else
  // evaluates; the fit also starts from them.
  std::copy(saved, saved + PARAM_COUNT, params);
  return static_cast<int>(value);
}

// The idle side needs the higher index because its opponent moves first: a pair index of 70
// settles the position for t but not for s.
bool decidedByThreat(int s, int t) {
  const BoardState& b = ctx().board;
  const PatternState& pt = ctx().patterns;
  const int n = b.windowSize;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      if (b.board[boardIndex(r, c)] != 0) continue;
      if (pt.pointPair[colourIndex(t)][r][c] >= FIRST_DECISIVE_TO_MOVE) return true;
      if (pt.pointPair[colourIndex(s)][r][c] >= FIRST_DECISIVE_IDLE) return true;
    }
  return false;
}

bool winsByFours(int side, int depth) {
  resetStopState();
  return vcfSearch(1, side, depth) < vcfNoWin(ctx().board.windowSize);
}

}  // namespace

Settled settledBy() {
  const int t = sideToMove(), s = -t;
  if (decidedByThreat(s, t)) return Settled::ByThreat;
  if (winsByFours(t, OWN_VCF_DEPTH) || winsByFours(s, OPPONENT_VCF_DEPTH)) return Settled::ByFours;
  return Settled::Quiet;
}

double ordinaryValue(const PositionSet& set, const Position& p, const double* params) {
  double v = 0;
  for (uint32_t k = p.firstTerm; k < p.firstTerm + p.termCount; ++k) {
    const Term term = set.terms[k];
    const double w = params[term.entry];
    // The value is seen from the side that has just moved: a count of 3 with weight 2 adds 6 from
    // the idle table but subtracts 6 from the to-move table.
    v += term.entry < EVAL_WEIGHT_TO_MOVE ? w * term.count : -w * term.count;
  }
  return v - params[TEMPO_OFFSET] + params[SHAPE_WEIGHT] * p.shape;
}

void loadGamePosition(const SgfGame& game, int stones) {
  GameRecord& record = engine.game;
  record.boardSize = game.size;
  record.recordLength = stones;
  for (int k = 0; k < stones; ++k)
    record.gameRecord[k] = pointCode(game.moves[k].first, game.moves[k].second);
  applyInfo("rule", game.rule);
  engine.settings.staticWindow = 1;
  // The window is loaded from the record and settings set above, and the patterns must follow it
  // to match the new stones.
  loadWindow();
  updatePatterns();
}

Position describePosition(PositionSet& set, float result, uint32_t gameIndex) {
  const BoardState& b = ctx().board;
  const PatternState& pt = ctx().patterns;
  const int n = b.windowSize;
  const int t = sideToMove(), s = -t;
  int counts[EVAL_ENTRIES] = {};
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      if (b.board[boardIndex(r, c)] != 0) continue;
      ++counts[EVAL_WEIGHT_IDLE + pt.pointPair[colourIndex(s)][r][c]];
      ++counts[EVAL_WEIGHT_TO_MOVE + pt.pointPair[colourIndex(t)][r][c]];
    }
  // The range starts at the current end of set.terms, so no other position may append terms until
  // the loop below has finished.
  Position p{result, shapeTerm(s), gameIndex, static_cast<uint16_t>(b.stoneCount),
             static_cast<uint32_t>(set.terms.size()), 0};
  for (int e = 0; e < EVAL_ENTRIES; ++e)
    if (counts[e] != 0) {
      set.terms.push_back({static_cast<uint8_t>(e), static_cast<int16_t>(counts[e])});
      ++p.termCount;
    }
  return p;
}

void collectPositions(const std::vector<std::string>& files, PositionSet& set, std::string& log) {
  for (const std::string& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    SgfGame game;
    std::string why;
    if (!parseSgfGame(text.str(), game, why)) {
      ++set.refusedGames;
      if (set.refusedGames <= 5) log += file + ": " + why + "\n";
      continue;
    }
    const uint32_t gameIndex = static_cast<uint32_t>(set.games++);
    const int last = static_cast<int>(game.moves.size());
    // With an opening of 6 in a game of 20 moves, this visits 6 to 19 stones; without an opening
    // it starts at one stone, never at an empty board.
    for (int stones = std::max(game.openingLength, 1); stones < last; ++stones) {
      ++set.seen;
      loadGamePosition(game, stones);
      const int s = -sideToMove();
      const Settled settled = settledBy();
      if (settled == Settled::ByThreat) {
        ++set.decisive;
        continue;
      }
      if (settled == Settled::ByFours) {
        ++set.vcf;
        continue;
      }
      // If winner is 1, a position where side 1 has just moved gets 1.0 and the next one, after
      // the reply, gets 0.0.
      const float result = game.winner == 0 ? 0.5f : game.winner == s ? 1.0f : 0.0f;
      set.positions.push_back(describePosition(set, result, gameIndex));
    }
  }
}

}  // namespace tune
