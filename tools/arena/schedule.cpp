/*
 * Works out the schedule by arithmetic alone, with no state kept between calls. A game's index
 * gives its pairing, colours and round, and the round gives its opening, so shards, threads and
 * resumed runs agree without talking to each other.
 */
#include "schedule.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace arena {

namespace {

// Spreads the series seeds apart, so that the decks of neighbouring seeds share no cycle.
constexpr uint64_t DECK_SEED_STEP = 0x9e3779b97f4a7c15ULL;

}  // namespace

std::vector<Pairing> pairingsOf(int engines, Tournament tournament) {
  std::vector<Pairing> pairings;
  for (int a = 0; a < engines; ++a)
    for (int b = a + 1; b < engines; ++b)
      if (tournament == Tournament::RoundRobin || a == 0) pairings.push_back({a, b});
  return pairings;
}

GameSlot slotOf(int index, int pairingCount) {
  const int pair = index / 2;
  return {pair, pair % pairingCount, pair / pairingCount, index % 2 == 0};
}

int openingFor(const OpeningOrder& order, int round) {
  if (order.count <= 0) return 0;
  const int at = (order.start + round) % order.count;
  if (!order.random) return at;
  // The start is reduced first so that cycles count from zero. With count 10, start 7 and round 5,
  // at is 2 and cycle is 1: the third entry of the second deck.
  const int cycle = (order.start % order.count + round) / order.count;
  std::vector<int> deck(static_cast<size_t>(order.count));
  std::iota(deck.begin(), deck.end(), 0);
  std::mt19937_64 random(order.seed * DECK_SEED_STEP + static_cast<uint64_t>(cycle));
  std::shuffle(deck.begin(), deck.end(), random);
  return deck[static_cast<size_t>(at)];
}

std::vector<int> pairsToPlay(int totalGames, int shard, int shards) {
  std::vector<int> pairs;
  // An odd total rounds up: 5 games make 3 pairs, and the caller drops index 5.
  const int totalPairs = (totalGames + 1) / 2;
  for (int u = 0; u < totalPairs; ++u)
    if (shards <= 1 || u % shards == shard - 1) pairs.push_back(u);
  return pairs;
}

}  // namespace arena
