#pragma once
// The full-strength move decision (INFO search 1): the root's rules as the classic decision
// keeps them, then iterative deepening of the principal-variation search with aspiration
// windows, several best lines when an N-best list is asked for, helper threads, and a clock
// that uses the move's time. Progress lines begin "MESSAGE pvs".

// Returns a point index of the window. `board` and `stoneCount` are as on entry.
int decideMovePvs();

// The value of the position for the side to move as the last decision judged it (the score of
// its move; a five or a win by fours found at once counts as won).
int lastPvsDecisionScore();
