/*
 * Runs a callable on a system thread with a chosen stack size, through _beginthreadex on Windows
 * and pthreads elsewhere. The constructor moves the callable to the heap and passes the pointer to
 * threadEntry, where runBody runs and frees it on the new thread. While started_ is set the object
 * still owes the system a join or a detach; either one clears it, so later calls, the destructor's
 * included, do nothing.
 */
#include "platform/thread.h"

#include <cstring>
#include <memory>
#include <utility>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

// Stack sizes are rounded up to this, a multiple of the page size and of Windows' reservation
// granularity.
constexpr std::size_t STACK_GRANULE = std::size_t{64} << 10;

// Rounds up by integer division: 100000 bytes give 165535 / 65536 = 2 granules, 131072 bytes,
// while an exact multiple stays as it is.
std::size_t roundedStack(std::size_t bytes) {
  return (bytes + STACK_GRANULE - 1) / STACK_GRANULE * STACK_GRANULE;
}

using Body = std::function<void()>;

// The new thread owns its body and destroys it when done.
void runBody(void* argument) {
  const std::unique_ptr<Body> body(static_cast<Body*>(argument));
  (*body)();
}

}  // namespace

#if defined(_WIN32)

namespace {

unsigned __stdcall threadEntry(void* argument) {
  runBody(argument);
  return 0;
}

}  // namespace

StackThread::StackThread(std::function<void()> body, std::size_t stackBytes) {
  auto* owned = new Body(std::move(body));
  // The size is a reservation: the stack commits its pages as it grows, as on Linux.
  const uintptr_t handle = _beginthreadex(nullptr, static_cast<unsigned>(roundedStack(stackBytes)),
                                          threadEntry, owned, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                          nullptr);
  // No thread took over the body, so it is still this side's to free.
  if (handle == 0) {
    delete owned;
    return;
  }
  native_ = handle;
  started_ = true;
}

void StackThread::join() {
  if (!started_) return;
  const HANDLE handle = reinterpret_cast<HANDLE>(native_);
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
  started_ = false;
}

void StackThread::detach() {
  if (!started_) return;
  // Closing the handle does not end the thread, it only gives up the means to wait for it.
  CloseHandle(reinterpret_cast<HANDLE>(native_));
  started_ = false;
}

#else

namespace {

void* threadEntry(void* argument) {
  runBody(argument);
  return nullptr;
}

// pthread_t is an integer on some systems and a pointer on others: kept as its bytes.
static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t));

std::uintptr_t toNative(pthread_t thread) {
  // Zeroed first, since a pthread_t smaller than the integer leaves the remaining bytes unwritten.
  std::uintptr_t native = 0;
  std::memcpy(&native, &thread, sizeof thread);
  return native;
}

pthread_t fromNative(std::uintptr_t native) {
  pthread_t thread;
  std::memcpy(&thread, &native, sizeof thread);
  return thread;
}

}  // namespace

StackThread::StackThread(std::function<void()> body, std::size_t stackBytes) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  auto* owned = new Body(std::move(body));
  pthread_t thread;
  // A refused stack size skips pthread_create, so both failures share the cleanup below.
  const bool created = pthread_attr_setstacksize(&attributes, roundedStack(stackBytes)) == 0 &&
                       pthread_create(&thread, &attributes, threadEntry, owned) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) {
    delete owned;
    return;
  }
  native_ = toNative(thread);
  started_ = true;
}

void StackThread::join() {
  if (!started_) return;
  pthread_join(fromNative(native_), nullptr);
  started_ = false;
}

void StackThread::detach() {
  if (!started_) return;
  pthread_detach(fromNative(native_));
  started_ = false;
}

#endif

StackThread::StackThread(StackThread&& other) noexcept
    : native_(std::exchange(other.native_, 0)), started_(std::exchange(other.started_, false)) {}

StackThread& StackThread::operator=(StackThread&& other) noexcept {
  if (this != &other) {
    // The thread held so far must end first, as overwriting its handle would leave it unjoinable;
    // this can block.
    join();
    native_ = std::exchange(other.native_, 0);
    started_ = std::exchange(other.started_, false);
  }
  return *this;
}

StackThread::~StackThread() { join(); }

bool startDetachedThread(std::function<void()> body, std::size_t stackBytes) {
  StackThread thread(std::move(body), stackBytes);
  if (!thread.started()) return false;
  // Without this the destructor would join on return and block the caller until the body ends.
  thread.detach();
  return true;
}
