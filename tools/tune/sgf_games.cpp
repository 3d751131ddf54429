/*
 * Finds game files and reads each record by searching its text, without building an SGF tree.
 * Three root properties are checked first, then the moves are taken in file order until no further
 * node is found. A refusal can leave the game partly filled, so it is usable only when the parser
 * returns true.
 */
#include "sgf_games.h"

#include <algorithm>
#include <filesystem>

namespace tune {

namespace {

// The value of property `name` at the game's root, or "" when absent.
std::string rootProperty(const std::string& text, const std::string& name) {
  const std::string key = name + "[";
  size_t at = 0;
  while ((at = text.find(key, at)) != std::string::npos) {
    // A property name stands after ';', ']' or '(' (not inside another name, e.g. "PB[").
    if (at == 0 || text[at - 1] == ';' || text[at - 1] == ']' || text[at - 1] == '(') break;
    at += key.size();
  }
  if (at == std::string::npos) return {};
  const size_t start = at + key.size();
  // An unterminated value comes back empty, just like an absent one, so the parser refuses both
  // alike.
  const size_t end = text.find(']', start);
  return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

}  // namespace

bool parseSgfGame(const std::string& text, SgfGame& game, std::string& why) {
  game = SgfGame{};
  const std::string size = rootProperty(text, "SZ");
  const std::string rule = rootProperty(text, "RU");
  const std::string result = rootProperty(text, "RE");
  if (size.empty() || rule.empty() || result.empty()) return why = "no SZ, RU or RE", false;
  // Text that is not a number becomes 0 here and fails the range check.
  game.size = std::atoi(size.c_str());
  if (game.size < 5 || game.size > 20) return why = "board size " + size, false;
  if (rule == "free-style") game.rule = 0;
  else if (rule == "exactly five") game.rule = 1;
  else if (rule == "Renju") game.rule = 4;
  else return why = "rule " + rule, false;
  // The match is exact, so a result with anything after the plus sign is refused.
  if (result == "B+") game.winner = 1;
  else if (result == "W+") game.winner = -1;
  else if (result == "0") game.winner = 0;
  else return why = "result " + result, false;

  // Moves: ";B[xy]" or ";W[xy]", each followed by a comment unless it was set by the opening.
  bool openingDone = false;
  // The scan starts at the first line break, which keeps the header line out of the moves.
  for (size_t at = text.find('\n'); at != std::string::npos && at < text.size();) {
    const size_t node = text.find(';', at);
    if (node == std::string::npos || node + 2 >= text.size()) break;
    const char colour = text[node + 1];
    if ((colour != 'B' && colour != 'W') || text[node + 2] != '[') {
      at = node + 1;
      continue;
    }
    const size_t close = text.find(']', node + 3);
    if (close == std::string::npos) return why = "unterminated move", false;
    // Exactly two letters must stand between the brackets: with the node at 0, ";B[hh]" closes at
    // 5, while an empty ";B[]" closes at 3 and is refused.
    if (close != node + 5) return why = "a move off the board", false;
    const int x = text[node + 3] - 'a', y = text[node + 4] - 'a';
    if (x < 0 || y < 0 || x >= game.size || y >= game.size) return why = "a move off the board", false;
    const int expected = game.moves.size() % 2 == 0 ? 'B' : 'W';
    if (colour != expected) return why = "colours out of turn", false;
    const bool commented = close + 1 < text.size() && text[close + 1] == 'C';
    // Only bare moves before the first commented one count: bare, bare, commented, bare gives an
    // opening of 2.
    if (commented) openingDone = true;
    else if (!openingDone) ++game.openingLength;
    game.moves.emplace_back(x, y);
    at = close + 1;
  }
  if (game.moves.empty()) return why = "no moves", false;
  return true;
}

std::vector<std::string> findSgfFiles(const std::vector<std::string>& roots) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const std::string& root : roots) {
    std::error_code error;
    // A file named directly is accepted whatever its extension; the ".sgf" filter applies only
    // inside directories. A root that does not exist adds nothing.
    if (fs::is_regular_file(root, error)) {
      files.push_back(root);
      continue;
    }
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
      if (it->is_regular_file() && it->path().extension() == ".sgf") files.push_back(it->path().string());
  }
  // Directory order is unspecified, so sorting keeps the game indexes, and the split derived from
  // them, repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace tune
