#pragma once
// The one place that chooses the move decision a think runs: the classic search, or the
// full-strength search when the settings ask for it (INFO search 1, or the settings file).

// The move decision the settings choose: returns a point index of the window.
int decideSelectedMove();

// The value of the position for the side to move as the last decision of the chosen search
// judged it: on the win-distance scale, 15000 or more a proven win, -15000 or less a loss.
int lastSelectedDecisionScore();
