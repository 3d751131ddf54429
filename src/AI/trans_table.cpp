#include "AI/trans_table.h"

#include <cstring>

#include "engine_state.h"
#include "protocol/random.h"

namespace {

// A key is five 15-bit draws laid over each other at these shifts (of the last draw only the
// low four bits survive the shift).
inline constexpr int KEY_DRAWS = 5;
inline constexpr int KEY_DRAW_SHIFT = 15;

}  // namespace

uint64_t zobristKey(int colour, int j) { return engine.table.zobristKeys[colourIndex(colour)][j]; }

void drawZobristKeys() {
  for (auto& colourKeys : engine.table.zobristKeys)
    for (uint64_t& key : colourKeys) {
      key = 0;
      for (int k = 0; k < KEY_DRAWS; ++k)
        key ^= static_cast<uint64_t>(nextRandom()) << (KEY_DRAW_SHIFT * k);
    }
}

void clearTransTable() {
  TransTable& t = engine.table;
  constexpr uint64_t CHUNK_BUCKETS = uint64_t{1} << TT_CHUNK_BITS;
  for (uint64_t k = 0; k < TT_CHUNKS; ++k) {
    if (t.dirtyChunk[k] == 0) continue;
    std::memset(&t.buckets[k * CHUNK_BUCKETS], 0, CHUNK_BUCKETS * sizeof(TTBucket));
    t.dirtyChunk[k] = 0;
  }
}

uint64_t computePositionHash() {
  const BoardState& b = engine.board;
  const int n = b.windowSize;
  uint64_t hash = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int v = b.board[boardIndex(r, c)];
      if (v == 1 || v == -1) hash ^= zobristKey(v, pointIndex(r, c, n));
    }
  return hash;
}

const TTEntry* probeTable() {
  const uint64_t hash = engine.table.positionHash;
  const TTBucket& bucket = engine.table.buckets[hash & TT_BUCKET_MASK];
  for (const TTEntry& e : bucket.slot)
    if (e.key == hash) return &e;
  return nullptr;
}

void storeTable(int score, int move, int bound, double depth, int bonus) {
  const uint64_t hash = engine.table.positionHash;
  const uint64_t index = hash & TT_BUCKET_MASK;
  TTBucket& bucket = engine.table.buckets[index];
  engine.table.dirtyChunk[index >> TT_CHUNK_BITS] = 1;
  // Slot 0 keeps the deepest or most recent entry; slot 1 takes whatever slot 0 refuses.
  const int priority =
      static_cast<int>(PRIORITY_PER_RECORD_MOVE * engine.game.recordLength + depth);
  TTEntry& e = (bucket.slot[0].bound != BOUND_EMPTY && bucket.slot[0].priority > priority)
                   ? bucket.slot[1]
                   : bucket.slot[0];
  e.key = hash;
  e.score = static_cast<int16_t>(score);
  e.bound = static_cast<uint8_t>(bound);
  e.depth = static_cast<uint8_t>(static_cast<int>(depth + bonus));
  e.priority = static_cast<uint16_t>(priority);
  e.move = static_cast<int16_t>(move);
}
