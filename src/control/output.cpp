#include "control/output.h"

#include <cstdarg>
#include <cstdio>

std::mutex outputMutex;

void reply(const char* format, ...) {
  std::lock_guard<std::mutex> lock(outputMutex);
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
