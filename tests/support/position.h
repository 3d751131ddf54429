#pragma once
// Builders of test positions on the engine's global state.

#include <string>
#include <vector>

#include "board/board.h"

// Rule sets as the board code sees them.
enum class Rule { Free, ExactFive, Renju };

void setRule(Rule rule);

// Loads an N x N window: rows[r][c] is 'X' for +1, 'O' for -1, '.' for empty (N = rows.size()).
// Sets stoneCount to the number of stones and brings the pattern tables up to date.
void loadPosition(const std::vector<std::string>& rows, Rule rule = Rule::Free);

// A line buffer from a picture of one line: 'X' +1, 'O' -1, '.' empty, '#' OFF_BOARD.
// Sets windowSize to the picture's length (the detectors read N from it).
LineBuffer makeLine(const std::string& cells);
