#pragma once
// Standard output shared by the command loop and the think thread: whole lines under one lock.

#include <mutex>

// Held while one whole line is written to standard output, so that the command loop's replies
// and the think thread's move never mix; the think thread also holds it while it lowers
// `thinking`, so that whoever sees the flag lowered finds the move printed once it gets the lock.
extern std::mutex outputMutex;

// Prints one line (the format has no newline; one is added) and flushes, under outputMutex.
void reply(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A think's own lines (its progress, summary and realtime lines; not its move) are dropped while
// muted: a think on the opponent's time, or a look at an opening choice, has nobody to tell.
// Set by the think thread around such a think.
void setThinkOutputMuted(bool muted);
bool thinkOutputMuted();

// printf and fflush for a think's own lines: nothing while muted.
void thinkPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void thinkFlush();
