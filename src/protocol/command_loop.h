#pragma once
// The main thread's side of the protocol: reads one command line at a time, keeps the game
// record and the board size, starts thinks and writes the replies.

#include <cstddef>
#include <cstdio>

#include "control/output.h"
#include "protocol/game_record.h"

inline constexpr const char* ENGINE_NAME = "Zembrik";
inline constexpr const char* ENGINE_VERSION = "5.1.3";

// A protocol line holds at most this many characters (newline not counted); longer lines are
// refused whole.
inline constexpr int MAX_LINE_LENGTH = 998;

// One stone line of a BOARD block.
struct BoardStone {
  int code;  // x + 20 y
  bool own;  // the engine's stone (c = 1)
};

// Replaces the record by the block's stones ordered by move parity: own stones on the even
// indexes when both counts are equal, on the odd ones when the opponent has one stone more.
// Any other pair of counts returns false and leaves the record empty.
bool orderBoardStones(const BoardStone* stones, int count, GameRecord& game);

// Draws new Zobrist keys and clears the transposition table.
void newGame();

// Reads and runs commands until END arrives while no think runs, or until the input ends (then
// after the running think, if any, has printed its move). Returns the exit status, 0.
int commandLoop(std::FILE* input);
