#pragma once
// Large zero-filled blocks for the transposition table, straight from the operating system:
// backed by large pages where it offers them, and committed ahead of use on request, because
// the first touch of each small page is slow on virtual machines.

#include <cstddef>
#include <cstdint>

struct LargeBlock {
  void* data = nullptr;  // zero-filled, aligned to LARGE_BLOCK_ALIGNMENT
  void* base = nullptr;  // what was obtained from the system
  std::size_t size = 0;  // usable bytes at `data`
  std::size_t mapped = 0;
};

inline constexpr std::size_t LARGE_BLOCK_ALIGNMENT = std::size_t{2} << 20;  // one large page

// The first address at or above `p` that is a multiple of `alignment` (a power of two).
inline std::uintptr_t alignUp(std::uintptr_t p, std::size_t alignment) {
  return (p + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
}

// A zero-filled block of `size` bytes; `data` is nullptr when the system refuses it.
LargeBlock allocateLargeBlock(std::size_t size);

void freeLargeBlock(LargeBlock& block);

// Faults in the pages of [offset, offset + length) of the block without changing a byte, so it
// may run on another thread while the block is in use. False where the system cannot do it.
bool commitLargeBlock(const LargeBlock& block, std::size_t offset, std::size_t length);

// Lets the calling thread run only when a processor would otherwise idle, so that committing the
// table never takes processor time from a search (which uses only what is committed meanwhile).
// Does nothing where the system has no such class.
void yieldProcessorToOthers();
