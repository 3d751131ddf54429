#include "AI/table_memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// The system's small page, the unit in which a block's memory is committed.
inline constexpr std::size_t SMALL_PAGE_BYTES = 4096;
inline constexpr int LOWEST_NICE = 19;

}  // namespace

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

void yieldProcessorToOthers() {
  // The nice value is a thread's own on Linux. The lowest one, not the idle class: the thread
  // still runs now and then on a busy machine, so nothing it holds is held for long.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), LOWEST_NICE);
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

#if defined(__linux__) || defined(_WIN32)

// Each small page is faulted in by an atomic add of 0 to its first byte, which changes no value
// whatever a search writes there meanwhile (so the thread sanitizer is told to look away). A page
// fault holds only that mapping's lock, where asking the system to fill the range holds the lock
// of the whole address space: a thread of low priority holding it under load would stall the
// next thread the engine starts (a think, a timer), which needs it to map its stack. Windows
// commits the same way.
__attribute__((no_sanitize_thread)) bool commitLargeBlock(const LargeBlock& block,
                                                          std::size_t offset, std::size_t length) {
  if (block.data == nullptr || offset >= block.size) return false;
  if (length > block.size - offset) length = block.size - offset;
  char* const first = static_cast<char*>(block.data) + offset;
  for (std::size_t at = 0; at < length; at += SMALL_PAGE_BYTES)
    __atomic_fetch_add(&first[at], 0, __ATOMIC_RELAXED);
  return true;
}

#endif
