#pragma once
// Games as the referee writes them (one SGF record per game): board size, rule, result and the
// moves, with the opening told apart from the engines' moves.

#include <string>
#include <utility>
#include <vector>

namespace tune {

struct SgfGame {
  int size = 15;
  int rule = 0;     // INFO rule value: 0 free-style, 1 exactly five, 4 Renju
  int winner = 0;   // +1 first player (black), -1 second player, 0 draw
  int openingLength = 0;                  // leading moves that were set, not played
  std::vector<std::pair<int, int>> moves;  // (x, y) in playing order, black first
};

// Parses one record. Games that did not end on the board (time forfeit, a fault, a move off the
// board) are refused with the reason in `why`: their result says nothing about the position.
bool parseSgfGame(const std::string& text, SgfGame& game, std::string& why);

// Every "*.sgf" file under the given files or directories (searched recursively), sorted.
std::vector<std::string> findSgfFiles(const std::vector<std::string>& roots);

}  // namespace tune
