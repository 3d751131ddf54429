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
  int64_t maxNode = 2000;  // the engine's shallow search per candidate
  int margin = 60;         // passes the evaluation filter when |Evaluation| is at most this
  // The play filter: two games of the engine at one node limit against itself at the other,
  // each side black once; kept when Black's share of the points lies within [blackLow,
  // blackHigh]. A range of 0 to 1 plays no game. Black's edge grows with the search, so games
  // at a few hundred nodes that Black wins half of still favour Black at thousands: the default
  // range keeps the openings where White won at least one.
  int64_t playNodes[2] = {300, 600};
  double blackLow = 0;
  double blackHigh = 0.5;
  int count = 50;
  std::string trainFile;  // further openings for a training set, apart from the first `count`
  int trainCount = 0;
  int maxTriesPerOpening = 40;
  uint64_t seed = 1;
};

// Random openings that pass both filters, none the same as another under the board's eight
// symmetries: the evaluation filter asks the engine for its evaluation (a BOARD block at a node
// limit, read from the Evaluation= figure of its summary line), the play filter has the engine
// play it against itself. Prints each candidate to `log`.
std::vector<std::vector<Point>> generateOpenings(const OpeningSearch& search,
                                                 const std::string& engineCommand,
                                                 std::FILE* log, std::string& error);

// Generates count + trainCount openings and writes the first `count` to `path`, the rest to the
// training file, each with a header that says how they were made. Returns the exit status.
int writeOpenings(const OpeningSearch& search, const std::string& engineCommand,
                  const std::string& path, const std::string& commandLine);

// The same text for every opening that is one position up to the board's eight symmetries
// (the stones' colours kept, their order ignored).
std::string symmetryKey(int size, const std::vector<Point>& opening);

// The Evaluation= figure of a summary MESSAGE line; false when the line has none.
bool evaluationOf(const std::string& line, int& evaluation);

}  // namespace arena
