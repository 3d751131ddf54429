#pragma once
// Threads with a stack size of the engine's choosing. The search recurses with about 11 KB of
// frame per ply, and the default stack of a new thread differs between systems (8 MiB on Linux,
// 1 MiB on Windows), so every engine thread says how much it needs.

#include <cstddef>
#include <cstdint>
#include <functional>

// The think thread and any search thread: room for the deepest search paths with a wide margin.
// Only address space is reserved; pages are committed as the stack grows into them.
inline constexpr std::size_t SEARCH_STACK_BYTES = std::size_t{8} << 20;
// Threads that only wait or loop over memory (the timer, the table's background commit).
inline constexpr std::size_t HELPER_STACK_BYTES = std::size_t{1} << 20;

class StackThread {
 public:
  StackThread() = default;
  // Starts `body` on a new thread with a stack of at least `stackBytes`; started() tells whether
  // the system gave the thread.
  StackThread(std::function<void()> body, std::size_t stackBytes);
  StackThread(StackThread&& other) noexcept;
  StackThread& operator=(StackThread&& other) noexcept;
  StackThread(const StackThread&) = delete;
  StackThread& operator=(const StackThread&) = delete;
  // Joins the thread unless it was joined or detached before.
  ~StackThread();

  bool started() const { return started_; }
  // Waits for the thread to end.
  void join();
  // Lets the thread run on its own; it cleans up after itself when it ends.
  void detach();

 private:
  std::uintptr_t native_ = 0;  // the system's handle of the thread
  bool started_ = false;
};

// Starts `body` on a detached thread with a stack of at least `stackBytes`; false when the system
// refuses a thread.
bool startDetachedThread(std::function<void()> body, std::size_t stackBytes);
