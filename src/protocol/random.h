#pragma once
// The engine's 32-bit linear congruential generator. Every thread has its own state; a thread
// that never seeds starts at state 1, so its first draw is 41.

#include <cstdint>

inline constexpr uint32_t RANDOM_MULTIPLIER = 214013;
inline constexpr uint32_t RANDOM_INCREMENT = 2531011;
inline constexpr uint32_t MAIN_THREAD_SEED = 1232356;

inline thread_local uint32_t randomState = 1;

inline void seedRandom(uint32_t seed) { randomState = seed; }

// A number 0..32767.
inline int nextRandom() {
  randomState = randomState * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
  return static_cast<int>((randomState >> 16) & 32767u);
}
