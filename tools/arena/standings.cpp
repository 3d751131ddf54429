/*
 * Turns game records into running tallies. Each record is scored from the side of its pairing's
 * first engine, and a pair's result is entered when its second game arrives, whichever of the two
 * that is. Per-engine totals are derived from the pairing tallies on request.
 */
#include "standings.h"

#include <utility>

namespace arena {

namespace {

constexpr double DRAW_POINTS = 0.5;

// The points of `engine` in a recorded game.
double pointsOf(const GameRecord& r, int engine) {
  if (r.winner == EMPTY) return DRAW_POINTS;
  const int winnerEngine = r.winner == BLACK ? r.black : r.white;
  return winnerEngine == engine ? 1 : 0;
}

}  // namespace

double PairingTally::blackShare() const {
  const int n = score.games();
  return n == 0 ? DRAW_POINTS : blackPoints / n;
}

double PairingTally::drawRatio() const {
  const int n = score.games();
  return n == 0 ? 0 : static_cast<double>(score.draws) / n;
}

void Standings::add(const GameRecord& r) {
  // The first record with an index wins; a later one with the same index changes nothing, so
  // overlapping sets of records cannot count a game twice.
  if (!counted_.emplace(r.index, r).second) return;
  const GameSlot slot = slotOf(r.index, static_cast<int>(pairings.size()));
  PairingTally& t = tallies[static_cast<size_t>(slot.pairing)];
  const int first = pairings[static_cast<size_t>(slot.pairing)].first;
  ++games;
  ++endings[r.ending];
  if (r.fault) {
    ++faultGames;
    faults.push_back(r.note);
  }
  const double points = pointsOf(r, first);
  if (r.winner == EMPTY) ++t.score.draws;
  else if (points > 0) ++t.score.wins;
  else ++t.score.losses;
  t.blackPoints += r.winner == BLACK ? 1 : r.winner == EMPTY ? DRAW_POINTS : 0;
  // The two games of a pair differ only in the lowest bit of the index, as 6 and 7 do. A win and a
  // draw for `first` enter as 1.5.
  const auto other = counted_.find(r.index ^ 1);
  if (other != counted_.end()) t.pairs.add(points + pointsOf(other->second, first));
}

std::vector<EngineTally> Standings::byEngine(int engines) const {
  std::vector<EngineTally> out(static_cast<size_t>(engines));
  for (size_t p = 0; p < pairings.size(); ++p) {
    const PairingTally& t = tallies[p];
    EngineTally& a = out[static_cast<size_t>(pairings[p].first)];
    EngineTally& b = out[static_cast<size_t>(pairings[p].second)];
    a.score.wins += t.score.wins;
    a.score.losses += t.score.losses;
    a.score.draws += t.score.draws;
    b.score.wins += t.score.losses;
    b.score.losses += t.score.wins;
    b.score.draws += t.score.draws;
    a.pairs.add(t.pairs);
    // A pair worth 1.5 to the first engine counts as 0.5 here.
    b.pairs.add(mirrored(t.pairs));
  }
  return out;
}

}  // namespace arena
