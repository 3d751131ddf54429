#pragma once
// The argument reader of protocol lines, shared by the command loop and its fuzz target.

#include <cstdint>
#include <limits>

// Blanks of the line parsers; a carriage return before the newline is one of them.
inline bool isBlank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

// Reads the argument formats of the protocol: a blank meets any run of blanks, a number skips
// the blanks before it, a comma must meet a comma. Numbers too large for their type saturate.
struct Scanner {
  const char* p;

  void skipBlanks() {
    while (isBlank(*p)) ++p;
  }

  // "%s": a word without blanks, cut to `capacity` - 1 characters.
  bool word(char* out, int capacity) {
    skipBlanks();
    if (*p == '\0') return false;
    int length = 0;
    while (*p != '\0' && !isBlank(*p)) {
      if (length < capacity - 1) out[length++] = *p;
      ++p;
    }
    out[length] = '\0';
    return true;
  }

  // "%lld" when [low, high] is the 64-bit range, "%d" when it is the 32-bit one.
  bool integer(int64_t& value, int64_t low, int64_t high) {
    skipBlanks();
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    uint64_t magnitude = 0;
    const uint64_t cap = uint64_t{1} << 63;  // enough to saturate either way
    while (*p >= '0' && *p <= '9') {
      const uint64_t digit = static_cast<uint64_t>(*p++ - '0');
      magnitude = magnitude > (cap - digit) / 10 ? cap : magnitude * 10 + digit;
    }
    if (negative) {
      const uint64_t lowMagnitude = static_cast<uint64_t>(-(low + 1)) + 1;
      value = magnitude >= lowMagnitude ? low : -static_cast<int64_t>(magnitude);
    } else {
      value = magnitude >= static_cast<uint64_t>(high) ? high : static_cast<int64_t>(magnitude);
    }
    return true;
  }

  bool integer32(int& value) {
    int64_t wide = 0;
    if (!integer(wide, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) {
      return false;
    }
    value = static_cast<int>(wide);
    return true;
  }

  bool literal(char ch) {
    if (*p != ch) return false;
    ++p;
    return true;
  }

  // "%d,%d".
  bool pair(int& a, int& b) { return integer32(a) && literal(',') && integer32(b); }
};
