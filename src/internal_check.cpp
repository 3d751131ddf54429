/*
 * Prints to stderr, since stdout carries the protocol, and returns without aborting.
 */
#include "internal_check.h"

#include <cstdio>

void reportInternalCheck(const char* expression, const char* unit, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, unit, line);
  std::fflush(stderr);
}
