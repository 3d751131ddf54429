#pragma once
// The tally of a series from its game records: for each pairing the first engine's score game
// by game and pair by pair, the colours' scores, and for each engine its score against the
// whole field. Built the same way while games are played, on a resume and on a merge of shards.

#include <map>
#include <string>
#include <vector>

#include "records.h"
#include "schedule.h"
#include "stats.h"

namespace arena {

struct PairingTally {
  Score score;       // the pairing's first engine's, game by game
  Pentanomial pairs;  // the same, pair by pair
  double blackPoints = 0;
  double fraction() const { return score.fraction(); }
  // Black's points per game; 0.5 with no game.
  double blackShare() const;
  double drawRatio() const;
};

// An engine's results against every opponent, from its own side.
struct EngineTally {
  Score score;
  Pentanomial pairs;
};

struct Standings {
  std::vector<Pairing> pairings;
  std::vector<PairingTally> tallies;  // by pairing
  int games = 0;
  int faultGames = 0;
  std::map<Ending, int> endings;
  std::vector<std::string> faults;  // the note of each game with a fault, in index order

  explicit Standings(std::vector<Pairing> p) : pairings(std::move(p)), tallies(pairings.size()) {}

  // Counts the game, and its pair once the other game of the pair is counted too.
  void add(const GameRecord& record);

  // Every engine's tally against the field.
  std::vector<EngineTally> byEngine(int engines) const;

 private:
  std::map<int, GameRecord> counted_;
};

}  // namespace arena
