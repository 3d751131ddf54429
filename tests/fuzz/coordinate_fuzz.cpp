// Fuzz target: the argument reader of protocol lines, checked against the C library.
//
// A number is what strtoll reads (the same blanks before it, an optional sign, decimal digits),
// saturated to the range of its type; a point is two such numbers around a comma that follows
// the first number at once. Any difference aborts.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "protocol/line_scanner.h"

namespace {

// A protocol line never holds more than this; longer inputs are cut.
constexpr size_t MAX_TEXT = 998;
constexpr int WORD_CAPACITY = 16;

struct Number {
  bool ok;
  int64_t value;
  const char* end;
};

Number referenceInteger(const char* text, int64_t low, int64_t high) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text) return {false, 0, text};
  const int64_t clamped = value < low ? low : value > high ? high : value;
  return {true, clamped, end};
}

void check(bool condition) {
  if (!condition) std::abort();
}

void checkPoint(const char* text) {
  constexpr int64_t LOW = std::numeric_limits<int>::min();
  constexpr int64_t HIGH = std::numeric_limits<int>::max();
  Scanner scanner{text};
  int x = 0, y = 0;
  const bool ok = scanner.pair(x, y);
  const Number first = referenceInteger(text, LOW, HIGH);
  const bool comma = first.ok && *first.end == ',';
  const Number second = comma ? referenceInteger(first.end + 1, LOW, HIGH) : Number{};
  check(ok == (comma && second.ok));
  if (!ok) return;
  check(x == first.value && y == second.value && scanner.p == second.end);
}

void checkWideInteger(const char* text) {
  constexpr int64_t LOW = std::numeric_limits<int64_t>::min();
  constexpr int64_t HIGH = std::numeric_limits<int64_t>::max();
  Scanner scanner{text};
  int64_t value = 0;
  const bool ok = scanner.integer(value, LOW, HIGH);
  const Number reference = referenceInteger(text, LOW, HIGH);
  check(ok == reference.ok);
  if (ok) check(value == reference.value && scanner.p == reference.end);
}

void checkWord(const char* text) {
  Scanner scanner{text};
  char word[WORD_CAPACITY];
  const size_t blanks = std::strspn(text, " \t\r\n\v\f");
  const size_t length = std::strcspn(text + blanks, " \t\r\n\v\f");
  const bool ok = scanner.word(word, WORD_CAPACITY);
  check(ok == (length > 0));
  if (!ok) return;
  const size_t kept = length < WORD_CAPACITY - 1 ? length : WORD_CAPACITY - 1;
  check(std::strlen(word) == kept && std::memcmp(word, text + blanks, kept) == 0);
  check(scanner.p == text + blanks + length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The engine's lines end at a NUL byte as far as the reader is concerned.
  const std::string text(reinterpret_cast<const char*>(data), size < MAX_TEXT ? size : MAX_TEXT);
  const char* line = text.c_str();
  checkPoint(line);
  checkWideInteger(line);
  checkWord(line);
  return 0;
}
