#include "AI/trans_table.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "control/stop.h"
#include "engine_state.h"
#include "platform/thread.h"
#include "protocol/random.h"

namespace {

// A key is five 15-bit draws laid over each other at these shifts (of the last draw only the
// low four bits survive the shift).
inline constexpr int KEY_DRAWS = 5;
inline constexpr int KEY_DRAW_SHIFT = 15;

// Committing runs one large page at a time: a resize can stop it between two steps, and the
// search thread never waits long behind it for the memory map's lock.
inline constexpr std::size_t COMMIT_STEP = std::size_t{2} << 20;

// The background commit: raised while its thread runs; `commitStop` asks it to end early.
std::atomic<bool> commitRunning{false};
std::atomic<bool> commitStop{false};
// The block is committed as a whole (set by the commit thread when it reaches the end).
std::atomic<bool> commitDone{false};
// How far from the block's start the commit has come, in bytes.
std::atomic<std::size_t> committedBytes{0};
// No search has chosen its part of the table since the block was made.
bool freshTable = true;

// While the commit runs, a search that the clock ends keeps to the table's first 8 MiB, which
// the caller commits before the search starts: any other first touch can cost
// milliseconds (a large page the system must first assemble, perhaps by moving other pages, and
// every processor running the engine is told to forget its translations of those). The commit
// thread pays for the rest, but not while a search is in its first second: a short search loses
// more to the zeroing and the moving of pages on the other processor (the caches and the memory
// bus are shared) than it gains from a wider table.
inline constexpr int64_t COMMIT_PAUSE_MS = 1000;
inline constexpr std::size_t FIRST_PART_BYTES = std::size_t{8} << 20;
// Set once the engine asked for its table to be committed ahead: a resized table is, too.
bool commitWanted = false;

bool searchWantsMachine() {
  const StopControl& stop = engine.stop;
  return stop.thinking.load(std::memory_order_relaxed) &&
         clockMs() - stop.thinkStart.load(std::memory_order_relaxed) < COMMIT_PAUSE_MS;
}

void commitInSteps(LargeBlock block) {
  yieldProcessorToOthers();
  for (std::size_t offset = committedBytes.load(); offset < block.size && !commitStop.load();
       offset += COMMIT_STEP) {
    while (searchWantsMachine() && !commitStop.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!commitLargeBlock(block, offset, COMMIT_STEP)) break;
    committedBytes.store(offset + COMMIT_STEP, std::memory_order_release);
  }
  if (!commitStop.load()) commitDone.store(true);
  commitRunning.store(false);
}

void startCommit() {
  const TransTable& t = engine.table;
  if (t.memory.base == nullptr || commitDone.load() || commitRunning.load()) return;
  commitRunning.store(true);
  const LargeBlock block = t.memory;
  // The first part, the one a search starts on, is committed here at the caller's priority: a
  // search that touched it while the thread of the lowest priority was still faulting it in would
  // wait for that thread, for as long as a loaded machine leaves it without a processor.
  if (committedBytes.load() == 0 && commitLargeBlock(block, 0, FIRST_PART_BYTES))
    committedBytes.store(std::min(FIRST_PART_BYTES, block.size), std::memory_order_release);
  if (!startDetachedThread([block] { commitInSteps(block); }, HELPER_STACK_BYTES)) {
    // No thread: the pages are committed as the search first touches them.
    commitRunning.store(false);
  }
}

void stopCommit() {
  commitStop.store(true);
  while (commitRunning.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  commitStop.store(false);
}

// A slot's two words, read and written apart: a probe on one thread may meet a store on another
// half done, and the key check (check = key ^ data) turns such a torn pair into a miss.
struct SlotWords {
  uint64_t data;
  uint64_t check;
};

SlotWords loadSlot(TTSlot& slot) {
  return {std::atomic_ref<uint64_t>(slot.data).load(std::memory_order_relaxed),
          std::atomic_ref<uint64_t>(slot.check).load(std::memory_order_relaxed)};
}

void storeSlot(TTSlot& slot, SlotWords words) {
  std::atomic_ref<uint64_t>(slot.data).store(words.data, std::memory_order_relaxed);
  std::atomic_ref<uint64_t>(slot.check).store(words.check, std::memory_order_relaxed);
}

uint64_t fullBucketMask(const TransTable& t) { return t.memory.size / sizeof(TTBucket) - 1; }

// Largest power of two not above `bytes` (bytes >= 1).
std::size_t powerOfTwoBelow(std::size_t bytes) {
  std::size_t p = 1;
  while (p <= bytes / 2) p *= 2;
  return p;
}

// Moves every entry of buckets 0..oldMask to its bucket under the wider `newMask`: the same one,
// or one beyond the old part, which nobody has written since the last clear. Searches on other
// threads may store meanwhile; a slot read half old and half new moves as a torn pair, which
// fails the key check wherever it lands, and an entry lost that way only costs a re-search.
void spreadEntries(TransTable& t, uint64_t oldMask, uint64_t newMask) {
  constexpr uint64_t CHUNK_BUCKETS = uint64_t{1} << TT_CHUNK_BITS;
  for (uint64_t first = 0; first <= oldMask; first += CHUNK_BUCKETS) {
    if (std::atomic_ref<uint8_t>(t.dirtyChunk[first >> TT_CHUNK_BITS]).load(std::memory_order_relaxed) == 0)
      continue;
    const uint64_t end = std::min(first + CHUNK_BUCKETS, oldMask + 1);
    for (uint64_t b = first; b < end; ++b)
      for (int i = 0; i < 2; ++i) {
        TTSlot& from = t.buckets[b].slot[i];
        const SlotWords words = loadSlot(from);
        if (dataBound(words.data) == BOUND_EMPTY) continue;
        const uint64_t dest = (words.check ^ words.data) & newMask;
        if (dest == b) continue;
        storeSlot(t.buckets[dest].slot[i], words);
        std::atomic_ref<uint8_t>(t.dirtyChunk[dest >> TT_CHUNK_BITS]).store(1, std::memory_order_relaxed);
        storeSlot(from, {0, 0});
      }
  }
}

}  // namespace

std::size_t tableBytesFor(int64_t maxMemory, int threads) {
  if (maxMemory <= 0) return TT_MAX_BYTES;
  const int64_t room =
      maxMemory - PROCESS_RESERVE_BYTES - SEARCH_THREAD_RESERVE_BYTES * (std::max(threads, 1) - 1);
  if (room < static_cast<int64_t>(TT_MIN_BYTES)) return TT_MIN_BYTES;
  if (room >= static_cast<int64_t>(TT_MAX_BYTES)) return TT_MAX_BYTES;
  return powerOfTwoBelow(static_cast<std::size_t>(room));
}

void resizeTransTable(std::size_t bytes) {
  TransTable& t = engine.table;
  if (t.buckets != nullptr && t.memory.size == bytes) return;
  stopCommit();
  freeLargeBlock(t.memory);
  t.buckets = nullptr;
  commitDone.store(false);
  committedBytes.store(0);
  freshTable = true;
  // 1. The size asked for, or the largest smaller one the system grants.
  for (std::size_t size = bytes; size >= TT_MIN_BYTES && t.buckets == nullptr; size /= 2) {
    t.memory = allocateLargeBlock(size);
    if (t.memory.data != nullptr) t.buckets = static_cast<TTBucket*>(t.memory.data);
  }
  // 2. Without any memory from the system, a small table of the process's own.
  if (t.buckets == nullptr) {
    static TTBucket reserve[TT_MIN_BYTES / sizeof(TTBucket)];
    std::memset(reserve, 0, sizeof reserve);
    t.memory = LargeBlock{reserve, nullptr, sizeof reserve, 0};
    t.buckets = reserve;
  }
  // 3. A new block is zero-filled: nothing is dirty.
  t.bucketMask = fullBucketMask(t);
  std::memset(t.dirtyChunk, 0, sizeof t.dirtyChunk);
  // 4. The engine commits its table ahead of the first search: the new one too.
  if (commitWanted) startCommit();
}

void commitTransTableAhead() {
  commitWanted = true;
  startCommit();
}

void endTableCommit() { stopCommit(); }

void useCommittedTable(bool wholeTable) {
  const TransTable& t = engine.table;
  const uint64_t full = fullBucketMask(t);
  // The whole table, or while the commit runs its first part.
  if (wholeTable || !commitRunning.load() || commitDone.load()) return setTablePart(full);
  setTablePart(std::min<uint64_t>(FIRST_PART_BYTES / sizeof(TTBucket) - 1, full));
}

void setTablePart(uint64_t mask) {
  TransTable& t = engine.table;
  mask = std::min(mask, fullBucketMask(t));
  // 1. A table no search has used holds nothing: it may start at any part.
  if (freshTable) {
    freshTable = false;
    t.bucketMask.store(mask, std::memory_order_relaxed);
    return;
  }
  // 2. Otherwise the part only grows, and its entries go with it.
  const uint64_t now = t.bucketMask.load(std::memory_order_relaxed);
  if (mask <= now) return;
  spreadEntries(t, now, mask);
  t.bucketMask.store(mask, std::memory_order_relaxed);
}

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
  const uint64_t chunks = (fullBucketMask(t) + 1) / CHUNK_BUCKETS;
  for (uint64_t k = 0; k < chunks; ++k) {
    if (t.dirtyChunk[k] == 0) continue;
    std::memset(&t.buckets[k * CHUNK_BUCKETS], 0, CHUNK_BUCKETS * sizeof(TTBucket));
    t.dirtyChunk[k] = 0;
  }
}

uint64_t computePositionHash() {
  const BoardState& b = ctx().board;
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
  const uint64_t hash = ctx().search.positionHash;
  TTBucket& bucket = tableBucket(engine.table, hash);
  for (TTSlot& slot : bucket.slot) {
    const SlotWords words = loadSlot(slot);
    if ((words.check ^ words.data) == hash) {
      TTEntry& copy = ctx().search.probedEntry;
      copy = unpackEntry(hash, words.data);
      return &copy;
    }
  }
  return nullptr;
}

void storeTable(int score, int move, int bound, double depth, int bonus) {
  const uint64_t hash = ctx().search.positionHash;
  const uint64_t index = hash & engine.table.bucketMask.load(std::memory_order_relaxed);
  TTBucket& bucket = engine.table.buckets[index];
  std::atomic_ref<uint8_t>(engine.table.dirtyChunk[index >> TT_CHUNK_BITS])
      .store(1, std::memory_order_relaxed);
  // Slot 0 keeps the deepest or most recent entry; slot 1 takes whatever slot 0 refuses.
  const int priority =
      static_cast<int>(PRIORITY_PER_RECORD_MOVE * engine.game.recordLength + depth);
  const uint64_t first = std::atomic_ref<uint64_t>(bucket.slot[0].data).load(std::memory_order_relaxed);
  TTSlot& slot = (dataBound(first) != BOUND_EMPTY && dataPriority(first) > priority)
                     ? bucket.slot[1]
                     : bucket.slot[0];
  const uint64_t data =
      packEntryData(score, bound, static_cast<int>(depth + bonus), priority, move);
  storeSlot(slot, {data, hash ^ data});
}
