/*
 * Turns finished games into tab-separated lines and back, and keeps a series' arguments beside
 * them, one per line. The merge reads both files from each shard directory into one map keyed by
 * game index, compares the arguments, and writes a directory of the same form. Reader and writer
 * must therefore agree on field order, winner letters and the 1-based game number.
 */
#include "records.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace arena {

namespace {

constexpr char SEPARATOR = '\t';
constexpr int RECORD_FIELDS = 8;

// Notes stay on one line of one field.
std::string oneField(const std::string& text) {
  std::string out = text;
  for (char& ch : out)
    if (ch == SEPARATOR || ch == '\n' || ch == '\r') ch = ' ';
  return out;
}

const char* winnerText(int winner) { return winner == BLACK ? "B" : winner == WHITE ? "W" : "D"; }

}  // namespace

std::string recordLine(const GameRecord& r) {
  std::ostringstream line;
  // The number is 1-based in the file and 0-based in memory: index 0 is written as 1, and
  // parseRecord subtracts the 1 again.
  line << r.index + 1 << SEPARATOR << r.black << SEPARATOR << r.white << SEPARATOR
       << winnerText(r.winner) << SEPARATOR << endingName(r.ending) << SEPARATOR << r.fault
       << SEPARATOR << r.moves << SEPARATOR << oneField(r.note);
  return line.str();
}

bool parseRecord(const std::string& line, GameRecord& r) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (static_cast<int>(fields.size()) < RECORD_FIELDS - 1 && std::getline(in, field, SEPARATOR))
    fields.push_back(field);
  // The last field takes the rest of the line. A line that ends in a separator thus gives an empty
  // note, not a missing field.
  std::getline(in, field);
  fields.push_back(field);
  if (static_cast<int>(fields.size()) != RECORD_FIELDS) return false;
  // stoi throws on text without a number and on one out of range; both make the line malformed.
  // `r` may be partly filled by then.
  try {
    r.index = std::stoi(fields[0]) - 1;
    r.black = std::stoi(fields[1]);
    r.white = std::stoi(fields[2]);
    r.fault = std::stoi(fields[5]) != 0;
    r.moves = std::stoi(fields[6]);
  } catch (...) {
    return false;
  }
  if (fields[3] == "B") r.winner = BLACK;
  else if (fields[3] == "W") r.winner = WHITE;
  else if (fields[3] == "D") r.winner = EMPTY;
  else return false;
  r.note = fields[7];
  // Game number 0 becomes index -1 and is refused.
  return r.index >= 0 && endingOfName(fields[4], r.ending);
}

bool readRecords(const std::string& dir, std::map<int, GameRecord>& records, std::string& error) {
  const std::string path = dir + "/" + GAMES_FILE;
  std::ifstream in(path);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    GameRecord r;
    if (!parseRecord(line, r)) {
      error = path + ":" + std::to_string(number) + ": not a game record";
      return false;
    }
    // emplace leaves an existing entry alone and reports it. As mergeShards passes the same map
    // for all directories, this also finds a game held by two shards.
    if (!records.emplace(r.index, r).second) {
      error = path + ":" + std::to_string(number) + ": game " + std::to_string(r.index + 1) +
              " is there twice";
      return false;
    }
  }
  return true;
}

bool writeArguments(const std::string& dir, const std::vector<std::string>& arguments) {
  std::ofstream out(dir + "/" + ARGUMENTS_FILE);
  for (const std::string& a : arguments) out << a << "\n";
  return static_cast<bool>(out);
}

bool readArguments(const std::string& dir, std::vector<std::string>& arguments, std::string& error) {
  std::ifstream in(dir + "/" + ARGUMENTS_FILE);
  if (!in) {
    error = "no " + std::string(ARGUMENTS_FILE) + " in " + dir + ": not an output directory";
    return false;
  }
  std::string line;
  while (std::getline(in, line)) arguments.push_back(line);
  return true;
}

bool mergeShards(const std::string& out, const std::vector<std::string>& dirs,
                 std::vector<std::string>& arguments, std::string& error) {
  std::map<int, GameRecord> records;
  for (size_t d = 0; d < dirs.size(); ++d) {
    std::vector<std::string> kept, series;
    if (!readArguments(dirs[d], kept, error) || !readRecords(dirs[d], records, error)) return false;
    // 1. The series without its shard and its output directory.
    for (size_t i = 0; i < kept.size(); ++i) {
      // The extra ++i drops the option's value as well: "a --out x b" becomes "a b".
      if ((kept[i] == "--shard" || kept[i] == "--out") && i + 1 < kept.size()) ++i;
      else series.push_back(kept[i]);
    }
    // The first directory sets the series that the others must match, argument for argument and in
    // the same order.
    if (d == 0) arguments = series;
    else if (series != arguments) {
      error = dirs[d] + " holds another series than " + dirs[0] + " (arguments other than --shard and --out differ)";
      return false;
    }
  }
  // 2. The merged series, as if it had been played in one directory.
  arguments.push_back("--out");
  arguments.push_back(out);
  std::error_code made;
  // With an error code this call does not throw; a directory that could not be made shows in the
  // stream check below.
  std::filesystem::create_directories(out, made);
  std::ofstream games(out + "/" + GAMES_FILE);
  // The map yields the games by index, whatever the order of the shards.
  for (const auto& [index, record] : records) games << recordLine(record) << "\n";
  if (!games || !writeArguments(out, arguments)) {
    error = "cannot write to " + out;
    return false;
  }
  return true;
}

}  // namespace arena
