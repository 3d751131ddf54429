#pragma once
// The one-ply chooser used when the search yields no move or the window is empty.

int quickScore(int r, int c, int colour);
int quickMove();
