#pragma once
// Zobrist keys, the incremental position hash and the two-slot transposition table.
//
// Slot (16 bytes): check u64 @0 | data u64 @8, where
//   data  = score i16 @8 | bound u8 @10 | depth u8 @11 | priority u16 @12 | move i16 @14
//   check = position hash XOR data.
// The search threads of a think probe and store without locks, each word written and read
// whole: a slot whose two words come from different stores fails the check (its hash is
// another), so a torn slot is never taken for an entry.
// Bucket: 32 bytes, slot 0 then slot 1; bucket of a position = hash & bucketMask, which is
// 0x7FFFFF (the low 23 bits) for the full 256 MiB table. A memory limit from the manager can make
// the table a smaller power of two, and the first searches of a process may use a smaller part
// of it while its memory is committed (useCommittedTable).

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "AI/table_memory.h"

inline constexpr int ZOBRIST_SLOTS = 401;
// The full table; a smaller one keeps the low bits of the same hash.
inline constexpr int TT_BUCKET_BITS = 23;
inline constexpr uint64_t TT_BUCKETS = uint64_t{1} << TT_BUCKET_BITS;
inline constexpr uint64_t TT_BUCKET_MASK = TT_BUCKETS - 1;

inline constexpr int BOUND_EMPTY = 0;
inline constexpr int BOUND_EXACT = 1;
inline constexpr int BOUND_UPPER = 2;  // no move raised alpha
inline constexpr int BOUND_LOWER = 3;  // cutoff

inline constexpr int DECIDED_DEPTH_BONUS = 10;
inline constexpr int PRIORITY_PER_RECORD_MOVE = 10;

// An entry as a probe hands it out: a copy of the slot's fields, with the position hash.
struct TTEntry {
  uint64_t key;
  int16_t score;
  uint8_t bound;
  uint8_t depth;
  uint16_t priority;
  int16_t move;
};

struct TTSlot {
  uint64_t check;
  uint64_t data;
};
static_assert(sizeof(TTSlot) == 16);

struct alignas(32) TTBucket {
  TTSlot slot[2];
};
static_assert(sizeof(TTBucket) == 32);

inline constexpr int DATA_BOUND_SHIFT = 16;
inline constexpr int DATA_DEPTH_SHIFT = 24;
inline constexpr int DATA_PRIORITY_SHIFT = 32;
inline constexpr int DATA_MOVE_SHIFT = 48;

constexpr uint64_t packEntryData(int score, int bound, int depth, int priority, int move) {
  return static_cast<uint64_t>(static_cast<uint16_t>(score)) |
         static_cast<uint64_t>(static_cast<uint8_t>(bound)) << DATA_BOUND_SHIFT |
         static_cast<uint64_t>(static_cast<uint8_t>(depth)) << DATA_DEPTH_SHIFT |
         static_cast<uint64_t>(static_cast<uint16_t>(priority)) << DATA_PRIORITY_SHIFT |
         static_cast<uint64_t>(static_cast<uint16_t>(move)) << DATA_MOVE_SHIFT;
}
constexpr int dataBound(uint64_t data) { return static_cast<uint8_t>(data >> DATA_BOUND_SHIFT); }
constexpr int dataPriority(uint64_t data) { return static_cast<uint16_t>(data >> DATA_PRIORITY_SHIFT); }
constexpr TTEntry unpackEntry(uint64_t key, uint64_t data) {
  return {key, static_cast<int16_t>(data), static_cast<uint8_t>(data >> DATA_BOUND_SHIFT),
          static_cast<uint8_t>(data >> DATA_DEPTH_SHIFT),
          static_cast<uint16_t>(data >> DATA_PRIORITY_SHIFT),
          static_cast<int16_t>(data >> DATA_MOVE_SHIFT)};
}
// The position hash a slot holds an entry for.
constexpr uint64_t slotKey(const TTSlot& slot) { return slot.check ^ slot.data; }

// The table is cleared in chunks: only chunks written since the last clear are zeroed, so a new
// game neither writes 256 MiB nor commits the memory of a table that was barely used.
inline constexpr int TT_CHUNK_BITS = 11;  // 2048 buckets, 64 KiB
inline constexpr uint64_t TT_CHUNKS = TT_BUCKETS >> TT_CHUNK_BITS;

inline constexpr std::size_t TT_MAX_BYTES = TT_BUCKETS * sizeof(TTBucket);  // 256 MiB
inline constexpr std::size_t TT_MIN_BYTES = std::size_t{1} << 20;          // 1 MiB
// What the process needs besides the table (code, state record, thread stacks, the VCF memo), as
// measured at the end of long 20x20 games, with room to spare.
inline constexpr int64_t PROCESS_RESERVE_BYTES = int64_t{32} << 20;

struct TransTable {
  uint64_t zobristKeys[2][ZOBRIST_SLOTS];  // [0] for +1 stones, [1] for -1 stones
  TTBucket* buckets;    // bucketMask + 1 buckets, zero-filled when new
  // Buckets - 1; changed only by a resize, between thinks.
  std::atomic<uint64_t> bucketMask;
  LargeBlock memory;    // where the buckets live
  uint8_t dirtyChunk[TT_CHUNKS];  // written since the last clear
};

// What each search thread beyond the first needs besides the table: its context, its share of
// the heap (undo log, VCF memo) and the part of its stack a deep search uses.
inline constexpr int64_t SEARCH_THREAD_RESERVE_BYTES = int64_t{4} << 20;

// The table size for a process memory limit in bytes (INFO max_memory) and a number of search
// threads: the largest power of two that leaves PROCESS_RESERVE_BYTES for the rest of the
// process and SEARCH_THREAD_RESERVE_BYTES for each thread beyond the first, between
// TT_MIN_BYTES and TT_MAX_BYTES; 0 or less means no limit.
std::size_t tableBytesFor(int64_t maxMemory, int threads = 1);

// Gives the table `bytes` bytes (a power of two, TT_MIN_BYTES .. TT_MAX_BYTES). A new size starts
// empty; the same size keeps the table as it is. Only while no search runs. If the system refuses
// the memory, the table falls back to smaller sizes.
void resizeTransTable(std::size_t bytes);

// Starts committing the table's memory on a background thread, so that the first search does not
// pay for first touches; the table may be used meanwhile. Does nothing if it is already committed
// or being committed.
void commitTransTableAhead();

// Ends the background commit and waits for its thread (at most one large page's work): the
// engine exits with no thread of its own in the middle of a first touch.
void endTableCommit();

// Chooses the part of the table the searches use (at the start of a search and between its
// iterations, on the main search's thread): the whole table with `wholeTable` (a node-limited
// search, which must not depend on the pace of the commit) or once the commit is done, and until
// then the first 8 MiB, which the move request commits itself, so that a search never waits on a
// page fault. The part grows once, to the whole table, and never shrinks while it holds entries.
void useCommittedTable(bool wholeTable);

// Makes buckets 0..mask (a power of two less one, at most the whole table) the part in use. A
// table that no search has used since it was made may start at any part; after that the part
// only grows, each entry moving to its bucket under the wider mask.
void setTablePart(uint64_t mask);

// The bucket of a position hash.
inline TTBucket& tableBucket(TransTable& table, uint64_t hash) {
  return table.buckets[hash & table.bucketMask.load(std::memory_order_relaxed)];
}

// Key of a stone of `colour` on point index j.
uint64_t zobristKey(int colour, int j);

// Draws all 802 keys from the calling thread's generator (colour 0 first, slots 0..400, five
// draws per key).
void drawZobristKeys();

// Zero-fills the whole table (every bucket written through storeTable since the last clear;
// the rest is zero already).
void clearTransTable();

// XOR of the keys of every stone of the window.
uint64_t computePositionHash();

// A copy of the entry whose key equals the current position hash (slot 0 first), kept in the
// calling thread's search state until its next probe; nullptr when there is none.
const TTEntry* probeTable();

// Stores at the current position hash with priority trunc(10 recordLength + depth).
void storeTable(int score, int move, int bound, double depth, int bonus);
