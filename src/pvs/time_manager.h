#pragma once
// The full-strength search's use of the clock: a soft limit after which it starts no further
// iteration, stretched while the result is unsettled, and a hard limit at which the timer ends
// the search wherever it is. Both in milliseconds from the start of the think.

#include <cstdint>

struct MoveTimes {
  int64_t optimum;  // the share of the time this move aims at
  int64_t soft;     // no iteration starts after this (before the stretch for unrest)
  int64_t hard;     // the search ends here
};

// From the turn limit, the match clock and its increment (0 when there is none), and the empty
// points of the board (how long the game may still run).
MoveTimes moveTimes(int64_t timeoutTurn, int64_t timeLeft, int64_t increment, int emptyPoints = 0);

// What the last iterations say about the rest of the time: how much the soft limit stretches.
struct IterationTrend {
  int bestChanges;  // of the best move over the last iterations, decayed
  int scoreDrop;    // of the best score since the iteration before, in evaluation units
  int stableFor;    // iterations the best move has stayed the same
};

// The soft limit for the next decision to start an iteration, never beyond the hard one.
int64_t stretchedSoftLimit(const MoveTimes& times, const IterationTrend& trend);
