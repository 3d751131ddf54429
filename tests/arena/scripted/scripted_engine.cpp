// A scripted pbrain engine for the referee's tests.
//
// Usage: arena-scripted-engine MODE [x,y ...]
//   play     plays the first point of the list that is still empty
//   raw      plays the list in order, whatever is on the board
//   hang     answers START, then never answers a move request
//   crash    answers START, then ends with status 7 when asked for a move
//   garbage  answers every move request with a line that is no move

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<int, int>;

Point pointOf(const std::string& text) {
  Point p{0, 0};
  std::sscanf(text.c_str(), "%d,%d", &p.first, &p.second);
  return p;
}

void say(const std::string& line) { std::cout << line << std::endl; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  std::vector<Point> points;
  for (int i = 2; i < argc; ++i) points.push_back(pointOf(argv[i]));
  std::set<Point> taken;
  size_t played = 0;

  auto move = [&] {
    if (mode == "hang") return;
    if (mode == "crash") std::exit(7);
    if (mode == "garbage") {
      say("MESSAGE thinking hard");
      say("seven, seven");
      return;
    }
    Point p{-1, -1};
    if (mode == "raw") {
      p = points.at(played);
    } else {
      for (const Point& q : points)
        if (!taken.count(q)) {
          p = q;
          break;
        }
    }
    ++played;
    taken.insert(p);
    say(std::to_string(p.first) + "," + std::to_string(p.second));
  };

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, argument;
    words >> command >> argument;
    for (char& ch : command) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (command == "START") {
      taken.clear();
      say("OK");
    } else if (command == "BEGIN") {
      move();
    } else if (command == "TURN") {
      taken.insert(pointOf(argument));
      move();
    } else if (command == "BOARD") {
      taken.clear();
      while (std::getline(std::cin, line) && !line.empty() && line[0] != 'D' && line[0] != 'd')
        taken.insert(pointOf(line));
      move();
    } else if (command == "END") {
      return 0;
    }
  }
  return 0;
}
