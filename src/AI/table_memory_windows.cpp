// The Windows form of the table's memory blocks (the Linux and portable forms are in
// table_memory.cpp).
#if defined(_WIN32)

#include <windows.h>

#include <cstdint>

#include "AI/table_memory.h"

namespace {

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
  //    first touch, which the background commit (table_memory.cpp) does ahead of the search.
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

// The lowest ordinary priority, not the idle one: the thread still runs now and then on a busy
// machine, so no lock it holds while a page comes in is held for long.
void yieldProcessorToOthers() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); }

#endif
