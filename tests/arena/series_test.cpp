// Series through the tool: a tournament of three scripted engines with settings of their own,
// its resume, and shards that merge into the result of the whole; the checks on a command line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "openings.h"
#include "schedule.h"
#include "support/engine_process.h"

namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the referee with the arguments; returns its exit status, its standard output and error
// in `output`.
int arena(const std::string& arguments, const TempDir& dir, std::string& output) {
  const std::string command =
      std::string(ZEMBRIK_ARENA_PATH) + " " + arguments + " > " + dir.file("stdout") + " 2>&1";
  const int status = std::system(command.c_str());
  output = readText(dir.file("stdout"));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string scripted(const std::string& points) {
  return std::string(ZEMBRIK_SCRIPTED_ENGINE) + " play " + points;
}

// The JSON summary from "pairings" on: the results, without the command line.
std::string pairingsOf(const std::string& json) {
  const size_t at = json.find("\"pairings\"");
  return at == std::string::npos ? "" : json.substr(at);
}

// Three engines that make five in a row, each on a row of its own, and fill far points once it
// is blocked: black wins the race of two row-makers, and a row-maker beats the one that plays
// far away (it makes no five).
const std::string ROW_A = "7,7 8,7 9,7 10,7 11,7";
const std::string ROW_B = "7,9 8,9 9,9 10,9 11,9";
const std::string FAR = "0,0 2,0 4,0 14,14 10,14 12,14 0,14 2,14";

std::string tournament(const TempDir& dir, const std::string& out) {
  return "--engine \"cmd=" + scripted(ROW_A) + "\" name=A turn=300 option.thread_num=2" +
         " --engine \"cmd=" + scripted(ROW_B) + "\" name=B --engine \"cmd=" + scripted(FAR) +
         "\" name=C --each option.max_memory=50000000 --games 4 --grace 5000 --quiet --out " +
         dir.file(out);
}

TEST(ArenaSeries, TournamentWithEngineSettingsResumes) {
  TempDir dir;
  std::string output;
  ASSERT_EQ(arena(tournament(dir, "t"), dir, output), 0) << output;
  const std::string summary = readText(dir.file("t/summary.txt"));
  // A and B split every pair (black wins); both win every game against C.
  EXPECT_NE(summary.find("round robin of 3 engines: 12 games"), std::string::npos) << summary;
  EXPECT_NE(summary.find("crosstable"), std::string::npos) << summary;
  EXPECT_NE(summary.find("score of A: W-L-D 2-2-0"), std::string::npos) << summary;
  EXPECT_NE(summary.find("pairs of A: Ptnml(0-2): [0, 0, 2, 0, 0]"), std::string::npos) << summary;
  EXPECT_NE(summary.find("score of B: W-L-D 4-0-0"), std::string::npos) << summary;
  const std::string json = readText(dir.file("t/summary.json"));
  EXPECT_NE(json.find("\"first\": \"A\", \"second\": \"C\", \"games\": 4, \"wins\": 4"),
            std::string::npos) << json;
  // Pair 1 is A against B: A's own settings and the common ones go to A, only the common to B.
  const std::string a = readText(dir.file("t/game-00001-black-A.log"));
  const std::string b = readText(dir.file("t/game-00001-white-B.log"));
  EXPECT_NE(a.find("> INFO timeout_turn 300\n"), std::string::npos) << a;
  EXPECT_NE(a.find("> INFO max_memory 50000000\n> INFO thread_num 2\n"), std::string::npos) << a;
  EXPECT_NE(b.find("> INFO timeout_turn 1000\n"), std::string::npos) << b;
  EXPECT_NE(b.find("> INFO max_memory 50000000\n"), std::string::npos) << b;
  EXPECT_EQ(b.find("thread_num"), std::string::npos) << b;

  // A run stopped part way (its records cut back to the first five games and half a pair)
  // resumes with the missing games only, to the same result.
  std::string games = readText(dir.file("t/games.txt"));
  std::string kept;
  std::istringstream lines(games);
  for (std::string line; std::getline(lines, line);)
    if (std::stoi(line) <= 5) kept += line + "\n";
  std::ofstream(dir.file("t/games.txt")) << kept;
  ASSERT_EQ(arena("--resume " + dir.file("t") + " --quiet", dir, output), 0) << output;
  EXPECT_NE(output.find("12 games, 5 of them from earlier runs"), std::string::npos) << output;
  EXPECT_EQ(pairingsOf(readText(dir.file("t/summary.json"))), pairingsOf(json));
}

TEST(ArenaSeries, ShardsMergeIntoTheWhole) {
  TempDir dir;
  std::string output;
  ASSERT_EQ(arena(tournament(dir, "whole"), dir, output), 0) << output;
  ASSERT_EQ(arena(tournament(dir, "s1") + " --shard 1/2", dir, output), 0) << output;
  ASSERT_EQ(arena(tournament(dir, "s2") + " --shard 2/2", dir, output), 0) << output;
  EXPECT_NE(output.find("6 games, shard 2/2"), std::string::npos) << output;
  ASSERT_EQ(arena("--merge " + dir.file("all") + " " + dir.file("s1") + " " + dir.file("s2"), dir,
                  output), 0) << output;
  EXPECT_EQ(pairingsOf(readText(dir.file("all/summary.json"))),
            pairingsOf(readText(dir.file("whole/summary.json"))));
  // A shard given twice, or the shard of another series, is refused.
  EXPECT_EQ(arena("--merge " + dir.file("bad") + " " + dir.file("s1") + " " + dir.file("s1"), dir,
                  output), 2);
  EXPECT_NE(output.find("is there twice"), std::string::npos) << output;
  std::filesystem::create_directories(dir.file("other"));
  std::ofstream(dir.file("other/arguments.txt")) << "--games\n2\n" << scripted(ROW_A) << "\n"
                                                  << scripted(FAR) << "\n";
  EXPECT_EQ(arena("--merge " + dir.file("bad") + " " + dir.file("s1") + " " + dir.file("other"),
                  dir, output), 2);
  EXPECT_NE(output.find("another series"), std::string::npos) << output;
}

TEST(ArenaSeries, CommandLinesRefused) {
  TempDir dir;
  const std::string openings = dir.write("openings.txt", "7,7 8,8 6,8\n");
  const std::string two = scripted(ROW_A) + "\" \"" + scripted(ROW_B);
  struct Case {
    std::string arguments;
    const char* why;
  };
  const Case cases[] = {
      {"--games 3 \"" + two + "\"", "--games must be even"},
      {"--max-node 1000 --games 4 --openings " + openings + " \"" + two + "\"",
       "would play the same games again"},
      {"--sprt \"" + two + "\" \"" + scripted(FAR) + "\"", "--sprt takes two engines"},
      {"--sprt --shard 1/2 \"" + two + "\"", "cannot be split into shards"},
      {"\"" + two + "\" --engine name=X", "--engine needs cmd=COMMAND"},
      {"\"" + two + "\" --engine cmd=x speed=3", "unknown engine setting 'speed'"},
      {"--resume " + dir.file("nothing"), "not an output directory"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(arena(c.arguments + " --out " + dir.file("out"), dir, output), 1) << c.arguments;
    EXPECT_NE(output.find(c.why), std::string::npos) << c.arguments << "\n" << output;
  }
}

// Openings in file order or shuffled, from a start; one key for the eight images of a position.
TEST(ArenaSeries, OpeningOrderAndSymmetries) {
  using namespace arena;
  const OpeningOrder inFile{5, false, 3, 1};
  std::vector<int> taken;
  for (int round = 0; round < 7; ++round) taken.push_back(openingFor(inFile, round));
  EXPECT_EQ(taken, (std::vector<int>{3, 4, 0, 1, 2, 3, 4}));
  // A shuffle takes every opening once before any twice, the same for the same seed.
  const OpeningOrder shuffled{50, true, 0, 7};
  std::vector<int> deck;
  for (int round = 0; round < 50; ++round) deck.push_back(openingFor(shuffled, round));
  std::vector<int> sorted = deck;
  std::sort(sorted.begin(), sorted.end());
  for (int k = 0; k < 50; ++k) EXPECT_EQ(sorted[static_cast<size_t>(k)], k);
  EXPECT_NE(deck, sorted);
  std::vector<int> otherSeed;
  for (int round = 0; round < 50; ++round) otherSeed.push_back(openingFor({50, true, 0, 8}, round));
  EXPECT_NE(deck, otherSeed);

  const std::vector<Point> opening = {{7, 7}, {8, 9}, {5, 6}};
  // Its quarter turn and its mirror image, stones in another order: one key.
  EXPECT_EQ(symmetryKey(15, opening), symmetryKey(15, {{7, 7}, {5, 8}, {8, 5}}));
  EXPECT_EQ(symmetryKey(15, opening), symmetryKey(15, {{9, 6}, {6, 9}, {7, 7}}));
  EXPECT_NE(symmetryKey(15, opening), symmetryKey(15, {{7, 7}, {8, 9}, {5, 7}}));
  // The same points with the colours exchanged are another position.
  EXPECT_NE(symmetryKey(15, {{7, 7}, {8, 9}, {5, 6}, {6, 6}}),
            symmetryKey(15, {{8, 9}, {7, 7}, {6, 6}, {5, 6}}));
}

// The shipped opening sets: at least 1000 test openings per rule, legal on their board, and no
// position twice within a rule's training and test sets together, up to the eight symmetries; the
// split sets legal and without repeats, each on its own.
TEST(ArenaSeries, ShippedOpeningSetsAreLargeLegalAndApart) {
  using namespace arena;
  struct Set {
    const char* name;
    int size;
    Rule rule;
  };
  const Set sets[] = {{"free-15", 15, Rule::Free}, {"exact-15", 15, Rule::ExactFive},
                      {"renju-15", 15, Rule::Renju}, {"free-20", 20, Rule::Free}};
  const std::string dir = std::string(ZEMBRIK_SOURCE_DIR) + "/tools/arena/openings/";
  // One file of a set: every opening legal and none in `seen` already. Returns how many it holds.
  const auto readChecked = [&](const Set& set, const std::string& part, std::set<std::string>& seen) {
    std::vector<std::vector<Point>> openings;
    std::string error;
    EXPECT_TRUE(readOpenings(dir + set.name + part, openings, error)) << error;
    for (const auto& opening : openings) {
      EXPECT_EQ(openingFault(set.size, set.rule, opening), "") << set.name << part;
      EXPECT_TRUE(seen.insert(symmetryKey(set.size, opening)).second)
          << set.name << part << ": " << openingText(opening) << " is there twice";
    }
    return openings.size();
  };
  for (const Set& set : sets) {
    std::set<std::string> seen;
    EXPECT_GE(readChecked(set, "-test.txt", seen), 1000u) << set.name;
    readChecked(set, "-train.txt", seen);
  }
  // The split sets each stand on their own.
  for (const Set& set : {Set{"free-15", 15, Rule::Free}, Set{"renju-15", 15, Rule::Renju}}) {
    std::set<std::string> seen;
    EXPECT_EQ(readChecked(set, "-split.txt", seen), 300u) << set.name;
  }
}

}  // namespace
