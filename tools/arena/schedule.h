#pragma once
// Who plays whom, in which game, on which opening: the schedule of a match or a tournament.
//
// Games come in pairs, one opening played twice with the colours swapped; pair u of the series
// is games 2u and 2u + 1. A tournament takes its pairings in turn, pair by pair, so that pair u
// belongs to pairing u mod P and round u div P, and every pairing of a round plays the same
// opening. A shard K of N plays the pairs u with u mod N = K - 1, so that shards run on several
// machines together play the whole series, and each game keeps its place (and its seed).

#include <cstdint>
#include <vector>

namespace arena {

enum class Tournament { RoundRobin, Gauntlet };

struct Pairing {
  int first;   // engine indexes; scores are counted from the first's side
  int second;
};

// Every pairing of the engines: all pairs of them in a round robin, the first engine against
// each of the others in a gauntlet.
std::vector<Pairing> pairingsOf(int engines, Tournament tournament);

// Where game `index` (0-based) of the series stands.
struct GameSlot {
  int pair;      // pair of the series
  int pairing;   // index into the pairings
  int round;     // the pairing's own pair number, which picks the opening
  bool firstIsBlack;
};
GameSlot slotOf(int index, int pairingCount);

// The order in which the openings are taken: file order from `start`, or shuffled by the seed,
// a new shuffle each time the openings are used up, and taken from `start`.
struct OpeningOrder {
  int count = 0;
  bool random = false;
  int start = 0;
  uint64_t seed = 1;
};
// The opening (index into the file's openings) of a round.
int openingFor(const OpeningOrder& order, int round);

// The pairs a run plays: every pair of the series, or shard K's of N (K from 1).
std::vector<int> pairsToPlay(int totalGames, int shard, int shards);

}  // namespace arena
