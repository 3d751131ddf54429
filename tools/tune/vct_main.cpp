// zembrik-vct: the position set of the search for wins by threats, made from played games and
// checked against it.
//
//   zembrik-vct make [--nodes N] [--threes T] [--cases K] --out FILE GAMES...
//     Looks at every position of the games (SGF records, directories searched) for the side to
//     move: a win that needs threes (no win by fours alone) is played out against every answer
//     and kept as "win"; the last position of that side before it where a full search found no
//     win is kept as "none". A claimed win that fails the play-out is reported and not kept.
//   zembrik-vct check [--nodes N] [--threes T] [--verify] FILE
//     Searches every position of the set: how many wins it solves, how fast, and any claim that
//     disagrees with the set (then the exit status is 1); with --verify every win found is also
//     played out against every answer.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "AI/trans_table.h"
#include "board/patterns.h"
#include "engine_state.h"
#include "protocol/random.h"
#include "protocol/settings.h"
#include "threat/vcf.h"
#include "sgf_games.h"
#include "vct_check.h"

namespace {

struct Options {
  int64_t nodes = 200000;
  int threes = 8;
  int cases = 60;
  bool verify = false;
  std::string out;
  std::vector<std::string> inputs;
};

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr,
               "zembrik-vct: %s\nusage: zembrik-vct make [--nodes N] [--threes T] [--cases K] --out FILE GAMES...\n"
               "       zembrik-vct check [--nodes N] [--threes T] FILE\n",
               why);
  std::exit(2);
}

bool fivePointOnBoard() {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      if (b.board[boardIndex(r, c)] == 0 &&
          (ctx().patterns.threatLevel[0][r][c] == THREAT_FIVE || ctx().patterns.threatLevel[1][r][c] == THREAT_FIVE))
        return true;
  return false;
}

int search(int attacker, int threes, int64_t nodes) {
  const PatternUndoScope scope;
  clearVctMemo();
  return vctSearch(attacker, {threes, nodes}, computePositionHash());
}

bool complete() { return ctx().vct.cuts == 0 && !ctx().vct.stopped; }

int make(const Options& o) {
  std::ofstream out(o.out);
  if (!out) usage("cannot write the output file");
  int wins = 0, nones = 0, falseWins = 0;
  for (const std::string& file : tune::findSgfFiles(o.inputs)) {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tune::SgfGame game;
    std::string why;
    if (!tune::parseSgfGame(text, game, why)) continue;
    tune::VctCase lastNone[2];
    bool haveNone[2] = {false, false};
    bool wonBefore[2] = {false, false};
    for (int stones = std::max(game.openingLength, 4); stones < static_cast<int>(game.moves.size()); ++stones) {
      tune::VctCase c;
      c.rule = game.rule;
      c.size = game.size;
      c.moves.assign(game.moves.begin(), game.moves.begin() + stones);
      tune::loadVctCase(c);
      const int side = stones % 2 == 0 ? 1 : -1;
      const int si = colourIndex(side);
      if (fivePointOnBoard() || wonBefore[si]) continue;
      if (search(side, 0, o.nodes) >= 0) continue;  // fours alone win
      const int w = search(side, o.threes, o.nodes);
      if (w < 0) {
        if (complete()) {
          lastNone[si] = c;
          haveNone[si] = true;
        }
        continue;
      }
      int64_t checks = 0;
      tune::loadVctCase(c);
      if (!tune::winHoldsAgainstEveryAnswer(side, {o.threes, o.nodes}, checks)) {
        std::fprintf(stderr, "false win: %s\n", tune::formatVctCase(c).c_str());
        ++falseWins;
        continue;
      }
      wonBefore[si] = true;  // later positions of the same attack add little
      c.win = true;
      out << tune::formatVctCase(c) << '\n';
      ++wins;
      if (haveNone[si]) {
        out << tune::formatVctCase(lastNone[si]) << '\n';
        ++nones;
        haveNone[si] = false;
      }
      if (wins >= o.cases) break;
    }
    if (wins >= o.cases) break;
  }
  std::printf("kept %d wins and %d non-wins; %d claimed wins failed the play-out\n", wins, nones, falseWins);
  return falseWins == 0 ? 0 : 1;
}

int check(const Options& o) {
  if (o.inputs.size() != 1) usage("give one position file");
  std::ifstream in(o.inputs[0]);
  if (!in) usage("cannot read the position file");
  int wins = 0, solved = 0, nones = 0, wrong = 0;  // wrong: claims that are not so
  int64_t nodes = 0;
  const auto start = std::chrono::steady_clock::now();
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    tune::VctCase c;
    if (!tune::parseVctCase(line, c)) usage(("malformed line: " + line).c_str());
    tune::loadVctCase(c);
    const int side = c.moves.size() % 2 == 0 ? 1 : -1;
    const int w = search(side, o.threes, o.nodes);
    nodes += ctx().vct.nodes;
    (c.win ? wins : nones) += 1;
    if (c.win && w >= 0) ++solved;
    if (w >= 0 && o.verify) {
      int64_t checks = 0;
      if (!tune::winHoldsAgainstEveryAnswer(side, {o.threes, o.nodes}, checks)) {
        std::fprintf(stderr, "a claimed win failed the play-out: %s\n", line.c_str());
        ++wrong;
      }
    }
    if (!c.win && w >= 0) {
      std::fprintf(stderr, "claimed a win in a non-win: %s\n", line.c_str());
      ++wrong;
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("solved %d of %d wins; %d wrong claims among %d non-wins%s; %lld nodes in %.0f ms\n", solved,
              wins, wrong, nones, o.verify ? " and the played-out wins" : "", static_cast<long long>(nodes), ms);
  return wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) usage("no command");
  const std::string command = argv[1];
  Options o;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--nodes" && more) o.nodes = std::atoll(argv[++i]);
    else if (a == "--threes" && more) o.threes = std::atoi(argv[++i]);
    else if (a == "--cases" && more) o.cases = std::atoi(argv[++i]);
    else if (a == "--verify") o.verify = true;
    else if (a == "--out" && more) o.out = argv[++i];
    else if (a.rfind("--", 0) == 0) usage(("unknown option " + a).c_str());
    else o.inputs.push_back(a);
  }
  resetSettings(engine.settings);
  initVcfLines();
  seedRandom(MAIN_THREAD_SEED);
  drawZobristKeys();
  if (command == "make") {
    if (o.out.empty() || o.inputs.empty()) usage("make needs --out and games");
    return make(o);
  }
  if (command == "check") return check(o);
  usage("unknown command");
}
