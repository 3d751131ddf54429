#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AI/trans_table.h"
#include "engine_state.h"
#include "protocol/random.h"
#include "protocol/settings.h"
#include "support/position.h"

namespace {

// The keys as the generator formula gives them, drawn from a private state.
uint64_t referenceKey(uint32_t& state) {
  uint64_t key = 0;
  for (int shift = 0; shift <= 60; shift += 15) {
    state = state * 214013u + 2531011u;
    key ^= static_cast<uint64_t>((state >> 16) & 32767u) << shift;
  }
  return key;
}

class TransTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clearTransTable();
    engine.game.recordLength = 0;
  }
  void store(uint64_t hash, int score, int move, int bound, double depth, int bonus = 0) {
    ctx().search.positionHash = hash;
    storeTable(score, move, bound, depth, bonus);
  }
  const TTEntry* probe(uint64_t hash) {
    ctx().search.positionHash = hash;
    return probeTable();
  }
};

TEST_F(TransTableTest, KeysFollowTheGeneratorColourZeroFirst) {
  seedRandom(MAIN_THREAD_SEED);
  drawZobristKeys();
  uint32_t state = MAIN_THREAD_SEED;
  const uint64_t first = referenceKey(state);
  EXPECT_EQ(zobristKey(1, 0), first);
  EXPECT_EQ(zobristKey(1, 1), referenceKey(state));
  for (int j = 2; j < ZOBRIST_SLOTS; ++j) referenceKey(state);
  EXPECT_EQ(zobristKey(-1, 0), referenceKey(state));
  for (int j = 1; j < ZOBRIST_SLOTS - 1; ++j) referenceKey(state);
  EXPECT_EQ(zobristKey(-1, ZOBRIST_SLOTS - 1), referenceKey(state));
  EXPECT_EQ(randomState, state);  // exactly 5 draws per key
  EXPECT_NE(first >> 60, 0u);     // the fifth draw reaches the top bits
}

TEST_F(TransTableTest, HashIsTheXorOfTheStonesAndDependsOnWindowSize) {
  seedRandom(MAIN_THREAD_SEED);
  drawZobristKeys();
  loadPosition(std::vector<std::string>(15, std::string(15, '.')));
  EXPECT_EQ(computePositionHash(), 0u);

  loadPosition({"X......", ".......", "..O....", ".......", ".......", ".......", "......."});
  const uint64_t small = computePositionHash();
  EXPECT_EQ(small, zobristKey(1, pointIndex(0, 0, 7)) ^ zobristKey(-1, pointIndex(2, 2, 7)));

  loadPosition({"X.......", "........", "..O.....", "........", "........", "........", "........",
                "........"});
  EXPECT_NE(computePositionHash(), small);  // (2, 2) has another point index in a larger window
}

TEST_F(TransTableTest, StoreWritesEveryFieldAndProbeFindsIt) {
  engine.game.recordLength = 12;
  store(0xABCDEF0123456789ull, -1234, 77, BOUND_LOWER, 3.7, DECIDED_DEPTH_BONUS);
  const TTEntry* e = probe(0xABCDEF0123456789ull);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->key, 0xABCDEF0123456789ull);
  EXPECT_EQ(e->score, -1234);
  EXPECT_EQ(e->bound, BOUND_LOWER);
  EXPECT_EQ(e->depth, 13);      // trunc(3.7 + 10)
  EXPECT_EQ(e->priority, 123);  // trunc(120 + 3.7), without the bonus
  EXPECT_EQ(e->move, 77);
  EXPECT_EQ(slotKey(engine.table.buckets[0x456789 & TT_BUCKET_MASK].slot[0]), 0xABCDEF0123456789ull);
  EXPECT_EQ(probe(0xABCDEF0123456788ull), nullptr);
}

TEST_F(TransTableTest, SlotZeroKeepsTheHigherPriority) {
  const uint64_t a = 0x1234567ull;
  const uint64_t b = a + TT_BUCKETS;  // same low 23 bits: same bucket
  const uint64_t c = a + 2 * TT_BUCKETS;
  const TTBucket& bucket = engine.table.buckets[a & TT_BUCKET_MASK];

  engine.game.recordLength = 30;
  store(a, 10, 1, BOUND_EXACT, 5.0);  // priority 305
  store(b, 20, 2, BOUND_UPPER, 0.0);  // priority 300: refused by slot 0
  EXPECT_EQ(slotKey(bucket.slot[0]), a);
  EXPECT_EQ(slotKey(bucket.slot[1]), b);
  EXPECT_EQ(probe(a)->score, 10);
  EXPECT_EQ(probe(b)->score, 20);  // both positions coexist

  store(c, 30, 3, BOUND_EXACT, 5.9);  // priority 305: equal priority takes slot 0
  EXPECT_EQ(slotKey(bucket.slot[0]), c);
  EXPECT_EQ(slotKey(bucket.slot[1]), b);
  EXPECT_EQ(probe(a), nullptr);

  // A later move of the game outranks deeper old entries.
  engine.game.recordLength = 31;
  store(a, 40, 4, BOUND_EXACT, 0.0);  // priority 310
  EXPECT_EQ(slotKey(bucket.slot[0]), a);
}

TEST_F(TransTableTest, EmptySlotZeroIsAlwaysTakenAndClearedSlotsMatchHashZero) {
  engine.game.recordLength = 0;
  engine.table.buckets[5].slot[0].data = packEntryData(0, BOUND_EMPTY, 0, 999, 0);  // stale priority
  store(5, 1, 2, BOUND_EXACT, 1.0);
  EXPECT_EQ(slotKey(engine.table.buckets[5].slot[0]), 5u);

  clearTransTable();
  const TTEntry* e = probe(0);  // the empty window
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->bound, BOUND_EMPTY);
  EXPECT_EQ(e->depth, 0);
  EXPECT_EQ(e->move, 0);
  EXPECT_EQ(probe(5), nullptr);
}

// INFO max_memory: the table shrinks to the largest power of two that leaves room for the rest
// of the process, and never grows beyond the full 256 MiB.
TEST(TableSize, FollowsTheManagersMemoryLimit) {
  constexpr std::size_t MiB = std::size_t{1} << 20;
  const struct {
    int64_t maxMemory;
    std::size_t bytes;
  } cases[] = {
      {0, 256 * MiB},           {-5, 256 * MiB},         {350000000, 256 * MiB},
      {int64_t{1} << 40, 256 * MiB}, {288 * MiB, 256 * MiB}, {288 * MiB - 1, 128 * MiB},
      {200000000, 128 * MiB},   {83886080, 32 * MiB},    {33 * MiB, 1 * MiB},
      {1, 1 * MiB},
  };
  for (const auto& c : cases) EXPECT_EQ(tableBytesFor(c.maxMemory), c.bytes) << c.maxMemory;
}

TEST(TableSize, ASmallerTableStartsEmptyAndKeepsWorkingUntilTheLimitGoesAway) {
  engine.game.recordLength = 0;
  applyInfo("max_memory", 120000000);  // 64 MiB of table
  EXPECT_EQ(engine.table.bucketMask + 1, (std::size_t{64} << 20) / sizeof(TTBucket));
  // A hash beyond the small table's bits lands in the bucket of its low bits.
  const uint64_t hash = 0xABCDEF1234567ull;
  ctx().search.positionHash = hash;
  storeTable(33, 7, BOUND_EXACT, 2.0, 0);
  EXPECT_EQ(slotKey(tableBucket(engine.table, hash).slot[0]), hash);
  EXPECT_EQ(&tableBucket(engine.table, hash), &engine.table.buckets[hash & engine.table.bucketMask]);
  const TTEntry* e = probeTable();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->score, 33);
  clearTransTable();
  EXPECT_EQ(probeTable(), nullptr);

  applyInfo("max_memory", 0);
  EXPECT_EQ(engine.table.bucketMask, TT_BUCKET_MASK);
  EXPECT_EQ(probeTable(), nullptr);  // a new size starts empty
}

TEST(TableSize, APartThatGrowsKeepsEveryEntryFoundInIt) {
  engine.game.recordLength = 0;
  applyInfo("max_memory", 120000000);  // a new 64 MiB table, unused
  const uint64_t full = engine.table.bucketMask;
  const uint64_t part = (std::size_t{1} << 20) / sizeof(TTBucket) - 1;  // its first MiB
  setTablePart(part);
  EXPECT_EQ(engine.table.bucketMask, part);
  // Hashes that differ only above the part's bits crowd into its buckets.
  std::vector<uint64_t> hashes;
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 3000; ++i) {
    h ^= h << 13, h ^= h >> 7, h ^= h << 17;
    hashes.push_back(i % 3 == 0 ? (h & ~part) | 5 : h);
    ctx().search.positionHash = hashes.back();
    storeTable(i % 200, i % 225, BOUND_LOWER, 4.0, 0);
  }
  std::vector<TTEntry> found;
  for (uint64_t hash : hashes) {
    ctx().search.positionHash = hash;
    if (const TTEntry* e = probeTable()) found.push_back(*e);
  }
  ASSERT_GT(found.size(), hashes.size() / 2);

  setTablePart(part / 4);  // a part in use never shrinks
  EXPECT_EQ(engine.table.bucketMask, part);
  setTablePart(full);
  EXPECT_EQ(engine.table.bucketMask, full);
  for (const TTEntry& before : found) {
    ctx().search.positionHash = before.key;
    const TTEntry* e = probeTable();
    ASSERT_NE(e, nullptr) << before.key;
    EXPECT_EQ(e->score, before.score);
    EXPECT_EQ(e->move, before.move);
    EXPECT_EQ(&tableBucket(engine.table, before.key), &engine.table.buckets[before.key & full]);
  }
  clearTransTable();  // the moved entries are marked for the clear
  for (const TTEntry& before : found) {
    ctx().search.positionHash = before.key;
    EXPECT_EQ(probeTable(), nullptr);
  }
  applyInfo("max_memory", 0);
}

}  // namespace
