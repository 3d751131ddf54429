// The Windows form of the table's memory blocks (the Linux and portable forms are in
// table_memory.cpp).
#if defined(_WIN32)

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "AI/table_memory.h"

namespace {

// Ordinary pages are touched one at a time by the commit.
constexpr std::size_t ORDINARY_PAGE_BYTES = 4096;

// Large pages need the "lock pages in memory" privilege. A process that holds it still has to
// enable it; a process without it is told ERROR_NOT_ALL_ASSIGNED. Asked once.
bool largePagesEnabled() {
  static const bool enabled = [] {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
      return false;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    const bool granted =
        LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
        GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return granted;
  }();
  return enabled;
}

}  // namespace

LargeBlock allocateLargeBlock(std::size_t size) {
  LargeBlock block;
  // 1. Large pages where the process may have them: they come committed, zero-filled and aligned
  //    to their own size, so there is nothing left to commit.
  const std::size_t largePage = GetLargePageMinimum();
  if (largePage != 0 && largePagesEnabled()) {
    const std::size_t rounded = (size + largePage - 1) / largePage * largePage;
    void* base = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES,
                              PAGE_READWRITE);
    if (base != nullptr) {
      block.base = base;
      block.data = base;
      block.size = size;
      block.mapped = rounded;
      return block;
    }
  }
  // 2. Ordinary pages, one large page more than asked so that the block can start on a
  //    large-page boundary. Committed here as a charge only: each page gets its memory at its
  //    first touch, which the background commit does ahead of the search.
  const std::size_t mapped = size + LARGE_BLOCK_ALIGNMENT;
  void* base = VirtualAlloc(nullptr, mapped, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (base == nullptr) return block;
  block.base = base;
  block.mapped = mapped;
  block.size = size;
  block.data = reinterpret_cast<void*>(
      alignUp(reinterpret_cast<std::uintptr_t>(base), LARGE_BLOCK_ALIGNMENT));
  return block;
}

void freeLargeBlock(LargeBlock& block) {
  if (block.base != nullptr) VirtualFree(block.base, 0, MEM_RELEASE);
  block = LargeBlock{};
}

bool commitLargeBlock(const LargeBlock& block, std::size_t offset, std::size_t length) {
  if (block.data == nullptr || offset >= block.size) return false;
  if (length > block.size - offset) length = block.size - offset;
  // A locked OR of zero into one word of every page: a write touch that changes no byte and
  // loses no store of a search using the block at the same time. Large pages are present
  // already and pass through quickly.
  char* const first = static_cast<char*>(block.data) + offset;
  for (std::size_t at = 0; at < length; at += ORDINARY_PAGE_BYTES) {
    std::atomic_ref<std::uint64_t>(*reinterpret_cast<std::uint64_t*>(first + at))
        .fetch_or(0, std::memory_order_relaxed);
  }
  return true;
}

void yieldProcessorToOthers() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE); }

#endif
