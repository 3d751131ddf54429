#pragma once
// What a series leaves in its output directory for a later run to build on: the arguments it
// was started with (arguments.txt, one per line) and one line per finished game (games.txt).
// A run resumes from them, and the runs of several shards merge through them.

#include <map>
#include <string>
#include <vector>

#include "game.h"

namespace arena {

// One finished game as the tally needs it.
struct GameRecord {
  int index = 0;  // 0-based, in the whole series
  int black = 0;  // engine indexes
  int white = 0;
  int winner = EMPTY;  // BLACK, WHITE or EMPTY
  Ending ending = Ending::FullBoard;
  bool fault = false;  // a program fault (illegal move, crash, ...) or a bad exit
  int moves = 0;
  std::string note;  // one line for people: how it ended, or the fault and how to repeat it
};

inline constexpr const char* ARGUMENTS_FILE = "arguments.txt";
inline constexpr const char* GAMES_FILE = "games.txt";

std::string recordLine(const GameRecord& record);
bool parseRecord(const std::string& line, GameRecord& record);

// Reads games.txt of a directory into `records` by index; a missing file is no game. False with
// the reason on a malformed line or a game found twice.
bool readRecords(const std::string& dir, std::map<int, GameRecord>& records, std::string& error);

bool writeArguments(const std::string& dir, const std::vector<std::string>& arguments);
bool readArguments(const std::string& dir, std::vector<std::string>& arguments, std::string& error);

// Merges the output directories of the shards of one series into `out`: checks that their
// arguments differ in --shard and --out alone and that no game is in two of them, then writes
// the series' arguments (without --shard, with --out `out`) and every game there. Returns the
// arguments.
bool mergeShards(const std::string& out, const std::vector<std::string>& dirs,
                 std::vector<std::string>& arguments, std::string& error);

}  // namespace arena
