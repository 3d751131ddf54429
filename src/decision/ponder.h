#pragma once
// Thinking on the opponent's time: after its move the engine goes on searching the position the
// opponent now faces, silently, until the next command arrives; the table it fills serves the
// next move request. Only when asked for (INFO pondering 1).

// Whether the move about to be played is followed by such a think: asked for, no node limit
// (a fixed level counts nodes, not time), and room left on the board.
bool ponderWanted();

// Before the move is out: resets the stop state and raises `pondering`, so that a command read
// after the move stops this think and waits for it.
void beginPonder();

// After the move is out, on the think thread: searches the record's position without a time
// limit and without output until a stop request ends it, then lowers `pondering`.
void ponderMain();

// On the command thread: ends a running ponder and waits until it is over; nothing otherwise.
void endPonder();
