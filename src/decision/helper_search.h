#pragma once
// Lazy parallel search: helper threads that search the main search's root, each in a context of
// its own, sharing only the table and the stop machinery with it. They never print; their work
// reaches the main search through the table.

#include "AI/search_state.h"

// Most search threads of a think, the main one included.
inline constexpr int MAX_SEARCH_THREADS = 64;

// Starts `count` helper threads on a copy of the calling thread's (the main search's) context
// as it stands at the root: stones, hash, pattern tables, root filter and forbidden points.
// Fewer start when the system refuses threads; returns how many started.
int startHelpers(int count);

// The same with another search: `search(i)` runs on helper i's thread, in its context.
using HelperSearch = void (*)(int helper);
int startHelpers(int count, HelperSearch search);

// Makes every helper thread end its search, waits for them, and adds their last nodes to the
// shared count. Leaves the abort flag raised; the caller lowers it.
void stopHelpers();
