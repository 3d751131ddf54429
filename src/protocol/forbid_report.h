#pragma once
// The points forbidden to the first player in the game record, as board GUIs ask for them to
// mark the board (YXSHOWFORBID).

#include "protocol/game_record.h"

// Writes the code (x + 20 y) of every empty board point forbidden to the first player under
// Renju, in code order, and returns how many there are: 0 under any other rule or with no board.
// Borrows the think's position record and restores it, so it may run only while no think runs.
int forbiddenRecordPoints(const GameRecord& game, int* codes);

// Replies "FORBID " with each forbidden point as two two-digit numbers x then y, then ".".
void reportForbiddenPoints(const GameRecord& game);
