#include "AI/table_memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sched.h>
#include <sys/mman.h>
#endif

#if defined(__linux__)

LargeBlock allocateLargeBlock(std::size_t size) {
  // Map one large page more than asked, so that the block can start on a large-page boundary.
  LargeBlock block;
  const std::size_t mapped = size + LARGE_BLOCK_ALIGNMENT;
  void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                    -1, 0);
  if (base == MAP_FAILED) return block;
  block.base = base;
  block.mapped = mapped;
  block.size = size;
  block.data = reinterpret_cast<void*>(alignUp(reinterpret_cast<std::uintptr_t>(base), LARGE_BLOCK_ALIGNMENT));
  // A hint only: without large pages the block works the same, only its first touches cost more.
  madvise(block.data, size, MADV_HUGEPAGE);
  return block;
}

void freeLargeBlock(LargeBlock& block) {
  if (block.base != nullptr) munmap(block.base, block.mapped);
  block = LargeBlock{};
}

bool commitLargeBlock(const LargeBlock& block, std::size_t offset, std::size_t length) {
#if defined(MADV_POPULATE_WRITE)
  if (block.data == nullptr || offset >= block.size) return false;
  if (length > block.size - offset) length = block.size - offset;
  return madvise(static_cast<char*>(block.data) + offset, length, MADV_POPULATE_WRITE) == 0;
#else
  (void)block;
  (void)offset;
  (void)length;
  return false;
#endif
}

void yieldProcessorToOthers() {
  sched_param param{};
  param.sched_priority = 0;
  sched_setscheduler(0, SCHED_IDLE, &param);
}

#elif !defined(_WIN32)  // Portable fallback: zeroed heap memory, committed as it is first used.
// (The Windows form is in table_memory_windows.cpp.)

LargeBlock allocateLargeBlock(std::size_t size) {
  LargeBlock block;
  constexpr std::size_t ALIGNMENT = 64;
  void* base = std::calloc(size + ALIGNMENT, 1);
  if (base == nullptr) return block;
  block.base = base;
  block.mapped = size + ALIGNMENT;
  block.size = size;
  block.data = reinterpret_cast<void*>(alignUp(reinterpret_cast<std::uintptr_t>(base), ALIGNMENT));
  return block;
}

void freeLargeBlock(LargeBlock& block) {
  std::free(block.base);
  block = LargeBlock{};
}

bool commitLargeBlock(const LargeBlock&, std::size_t, std::size_t) { return false; }

void yieldProcessorToOthers() {}

#endif
