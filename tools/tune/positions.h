#pragma once
// Quiet positions of played games and what the evaluation reads in them.
//
// The ordinary evaluation is linear in the weights: after a move by s, with t to move,
//   value = sum over empty points of evalWeightIdle[pair of s] - evalWeightToMove[pair of t]
//           - tempoOffset + shapeWeight * shape.
// A position is kept as the counts of every pair index for both colours and its shape term, so
// that its value can be computed for any weights without the board.

#include <cstdint>
#include <string>
#include <vector>

#include "sgf_games.h"

namespace tune {

inline constexpr int EVAL_ENTRIES = 184;  // entries 0..183: both evaluation tables

struct Term {
  uint8_t entry;  // 0..91: evalWeightIdle, 92..183: evalWeightToMove
  int16_t count;  // points with that pair index (for the side the table belongs to)
};

struct Position {
  float result;        // for the side that has just moved: 1 win, 0.5 draw, 0 loss
  int shape;           // the shape term
  uint32_t game;       // index of the game it comes from
  uint16_t stones;     // moves of that game on the board
  uint32_t firstTerm;  // its terms are terms[firstTerm .. firstTerm + termCount)
  uint16_t termCount;
};

struct PositionSet {
  std::vector<Position> positions;
  std::vector<Term> terms;
  int games = 0;
  int refusedGames = 0;
  int64_t seen = 0;            // positions looked at (after the opening, before the end)
  int64_t decisive = 0;        // left out: a four-three, open four or five point on the board
  int64_t vcf = 0;             // left out: a win by continuous fours for either side
};

// Why the evaluation of `params` (375 entries) gives this value for the position: the sum
// over its terms, the tempo offset and the shape term.
double ordinaryValue(const PositionSet& set, const Position& p, const double* params);

// Reads the games and keeps their quiet positions. Positions that a threat settles are left
// out: the side to move has a four-three, open four or five point, the side that moved has a
// five point, or either side wins by continuous fours. Positions before the end of the opening
// and the last position of each game are skipped.
void collectPositions(const std::vector<std::string>& files, PositionSet& set, std::string& log);

// What settles the position loaded on the engine's board, as collectPositions judges it.
enum class Settled { Quiet, ByThreat, ByFours };
Settled settledBy();

// Loads the first `stones` moves of the game onto the engine's board (whole board as the
// window, the game's rule) with fresh pattern tables.
void loadGamePosition(const SgfGame& game, int stones);

// The position's entry as collectPositions records it, for the engine's board as loaded.
Position describePosition(PositionSet& set, float result, uint32_t gameIndex);

}  // namespace tune
