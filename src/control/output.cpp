/*
 * Writes replies as whole lines, locked and flushed, and a think's own text without taking the
 * lock, dropped while an atomic flag is set.
 */
#include "control/output.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

std::mutex outputMutex;

namespace {
std::atomic<bool> muted{false};
}  // namespace

void reply(const char* format, ...) {
  // The mutex is not recursive, so a caller that already holds it must not call this.
  std::lock_guard<std::mutex> lock(outputMutex);
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void setThinkOutputMuted(bool value) { muted.store(value); }
bool thinkOutputMuted() { return muted.load(std::memory_order_relaxed); }

void thinkPrintf(const char* format, ...) {
  if (thinkOutputMuted()) return;
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
}

void thinkFlush() {
  if (!thinkOutputMuted()) std::fflush(stdout);
}
