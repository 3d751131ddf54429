#pragma once
// Opening files and opening generation.
//
// An opening file holds one opening per line: its stones in playing order (black first) as
// "x,y" points separated by blanks, e.g. "7,7 8,8 6,8". Blank lines and lines starting with '#'
// are ignored; an empty opening is written as a line holding just "-".

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game.h"

namespace arena {

// Reads an opening file. On a malformed line, returns false with the line number and the
// reason in `error`.
bool readOpenings(const std::string& path, std::vector<std::vector<Point>>& openings,
                  std::string& error);
bool parseOpening(const std::string& line, std::vector<Point>& opening);
std::string openingText(const std::vector<Point>& opening);

// A random legal opening of `stones` stones within `radius` of the centre (no five, black never
// on a forbidden point under Renju).
std::vector<Point> randomOpening(int size, Rule rule, int stones, int radius, std::mt19937_64& random);

struct OpeningSearch {
  int size = 15;
  Rule rule = Rule::Free;
  int minStones = 3;
  int maxStones = 5;
  int radius = 3;
  int64_t maxNode = 20000;  // the engine's shallow search per candidate
  int margin = 150;         // kept when |Evaluation| is at most this
  int count = 50;
  int maxTries = 2000;
  uint64_t seed = 1;
};

// Asks the engine command for its evaluation of random openings (a BOARD block at a node limit,
// read from the Evaluation= figure of its summary line) and returns the balanced ones. Prints
// progress to `log`.
std::vector<std::vector<Point>> generateOpenings(const OpeningSearch& search,
                                                 const std::string& engineCommand,
                                                 std::FILE* log, std::string& error);

// The Evaluation= figure of a summary MESSAGE line; false when the line has none.
bool evaluationOf(const std::string& line, int& evaluation);

}  // namespace arena
