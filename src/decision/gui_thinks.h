#pragma once
// Thinks a board GUI asks for besides a move: the N best moves of the position, and the choices
// of the Swap2 opening rule. Each runs on the think thread like a move request and ends by
// lowering `thinking` and printing its answer; none changes the game record.

// What the next such think is to do; written by the command loop before it starts the think.
struct GuiRequest {
  int bestCount;  // moves an analysis lists (YXNBEST)
  int swapStep;   // Swap2 step 1..3 (YXSWAP2STEPn)
};

extern GuiRequest guiRequest;

// Most moves an analysis lists: each is one search.
inline constexpr int MAX_ANALYSIS_MOVES = 40;

// The best `bestCount` moves of the record's position in turn: each is searched with the moves
// found before it excluded, and shown as the GUI draws a best move ("MESSAGE REALTIME BEST x,y",
// "... PV ...", "... VAL v"); then the first of them as a move line, which the record does not
// take. YXSTOP ends the list early.
void analysisMain();

// The Swap2 step of `swapStep`, judged by short searches of each choice:
// 1. on an empty board, three opening stones (black, white, black) that leave the position as
//    balanced as the searches find: "MESSAGE SWAP2 MOVE1 x y" .. "MOVE3 x y";
// 2. on three stones, as the second player: take Black ("MESSAGE SWAP2 SWAP1 YES"), stay White
//    ("... SWAP1 NO"), or, when neither side is clearly better, two more stones
//    ("... MOVE4 x y", "... MOVE5 x y") that leave the choice of colour to the opponent;
// 3. on five stones, as the first player: take Black ("MESSAGE SWAP2 SWAP2 YES") or play White
//    ("... SWAP2 NO").
void swap2Main();
