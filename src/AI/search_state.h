#pragma once
// State of the alpha-beta search for the current move: counters, the root filter, the root
// result, the N-best list and the per-ply marks of the pattern undo log.

#include <cstdint>

#include "AI/trans_table.h"
#include "board/patterns.h"
#include "protocol/game_record.h"

inline constexpr int WIN_SCORE = 20000;
inline constexpr int DECIDED_SCORE = 15000;
inline constexpr int NO_MOVE_SCORE = -20001;
inline constexpr int SNAPSHOT_PLIES = 100;

// A search result: a score on the win-distance scale and a point index (-1 for none).
struct SearchResult {
  int score;
  int move;
};

struct NBestEntry {
  int move;
  int score;
  int depth;
};

// Element of `candidateMask` for window point (r, c).
constexpr int candidateSlot(int r, int c) { return MAX_SIDE * r + c; }

struct SearchState {
  uint64_t positionHash;  // of the window's stones, kept as moves are made and taken back
  // Alpha-beta nodes of this search thread for the current move; a helper thread's are those
  // not yet added to the shared count (StopControl::helperNodes).
  int64_t nodeCount;
  bool helper;            // a helper thread's search: it never prints and counts in batches
  TTEntry probedEntry;    // the copy the last table probe handed out
  int searchPly;
  int maxReachedDepth;
  int nodeLimitHit;
  int branchNumerator;
  int branchDenominator;
  int branchBase;
  int64_t searchStart;
  int candidateMask[MAX_POINTS];  // indexed by candidateSlot
  int candidateCount;
  // 1 marks a root point forbidden to the side to move (the first player under Renju): it is
  // never played while a legal point exists. Indexed by point index.
  uint8_t rootForbidden[MAX_POINTS];
  // 1 marks a root point the user excluded (YXBLOCK): never played, whatever it is worth.
  // Indexed by point index; set with the window.
  uint8_t rootBlocked[MAX_POINTS];
  SearchResult rootBest;
  // Best score and move of the root's current iteration among the moves the root may play
  // (rootMoveAllowed); {NO_MOVE_SCORE, -1} until one is rated. Bookkeeping only: the search
  // itself rates every listed move alike.
  SearchResult rootAllowedBest;
  int iterationCount;
  NBestEntry nbestList[MAX_NBEST];
  // Point index + 1 of the move a child is searched for when the pattern tables differ from the
  // child's board at that move alone, else 0: set by the parent just before the call, taken and
  // cleared by the child as it starts.
  int knownChange;
  // Raised by a node that ends leaving its own pattern update in the tables (a result straight
  // from its move list); the parent lowers it and knows no more changes for that node's siblings.
  bool tablesAhead;
  // Undo-log marks of plies 0..99 for interior nodes; a node at ply 100 or deeper is searched
  // as a leaf and never has children, so one more slot suffices for it.
  PatternMark snapshotMarks[SNAPSHOT_PLIES + 1];
};
