#pragma once
// The lines a board GUI draws on its board while the engine thinks ("MESSAGE REALTIME ..."):
// the root move being searched and those done, the best move, root moves proven lost, the
// principal variation and the value. Moves are window point indexes, written in board
// coordinates. Any search may report through these; they keep the pace a GUI can draw: the
// per-move marks start only once a search has run for a while, and each mark is written once.

// A new search: marks on when `enabled` (else every call below prints nothing), its clock
// starts, and no move is yet known lost or best.
void realtimeBegin(bool enabled);
// Ends the search's marks: nothing is printed until the next realtimeBegin.
void realtimeEnd();
// Whether this search prints marks at all, and whether the per-move ones are due yet.
bool realtimeOn();
bool realtimeMarksDue();

// A new iteration: the GUI clears its searched and done marks.
void realtimeRefresh();
// The root starts on `move` (POS) / has finished it (DONE).
void realtimeRootMove(int move);
void realtimeRootDone(int move);
// The best move so far and its value (BEST when the move changed, VAL when the value did).
void realtimeBest(int move, int score);
// A root move proven to lose (LOSE, once per move and search).
void realtimeLose(int move);
// The principal variation, `length` moves from the root (PV).
void realtimeVariation(const int* moves, int length);
