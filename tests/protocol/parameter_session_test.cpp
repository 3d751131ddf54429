// The engine with its parameters from the command line or from the file beside it. A named pipe
// in place of that file holds a think at its start (the reload switch makes every think read the
// file), so that lines sent during the think are certain to arrive while it runs.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/default_params.h"
#include "support/engine_process.h"

namespace {

const char* const READY_LINE = "MESSAGE Zembrik 5.1.3 is ready.";
constexpr int STOPPED_THINK_MS = 3000;

bool isMove(const std::optional<std::string>& line) { return parseMove(line).has_value(); }

bool startsWith(const std::optional<std::string>& line, const std::string& prefix) {
  return line && line->rfind(prefix, 0) == 0;
}

// The built-in parameters as command-line arguments, up to the reload switch (entry 373).
std::vector<std::string> builtInArgumentsWithReload() {
  std::vector<std::string> arguments;
  for (int i = 0; i < RELOAD_SWITCH; ++i) {
    char number[64];
    std::snprintf(number, sizeof number, "%.17g", DEFAULT_PARAMS[i]);
    arguments.emplace_back(number);
  }
  arguments.emplace_back("1");
  return arguments;
}

// The engine copied beside a named pipe called like its parameter file.
std::string engineBesidePipe(const TempDir& dir) {
  mkfifo(dir.file("zbconfig.txt").c_str(), 0600);
  return dir.copyEngine();
}

// Opens and closes the writing end of the pipe once the engine waits on its reading end, which
// lets the engine read an empty file; false when nobody opened the pipe within five seconds.
bool releasePipe(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    if (errno != ENXIO || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class HeldThink : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engineIsNative()) GTEST_SKIP() << "the think is held by a named pipe";
    ASSERT_TRUE(brain.started());
    ASSERT_EQ(brain.readLine(), READY_LINE);
    ASSERT_EQ(brain.ask("START 15"), "OK");
  }

  // Sends one line and waits until the engine has read it; since the command loop reads its
  // next line only when done with the previous ones, everything sent before has been handled.
  void sendAndDrain(const std::string& line) {
    ASSERT_TRUE(brain.send(line));
    ASSERT_TRUE(brain.waitInputDrained()) << line;
  }

  // Lets the held think read its (empty) parameter file and go on.
  void releaseThink() {
    ASSERT_TRUE(releasePipe(dir.file("zbconfig.txt"))) << "the think never read its file";
  }

  TempDir dir;
  EngineProcess brain{builtInArgumentsWithReload(), engineBesidePipe(dir)};
};

TEST_F(HeldThink, CommandsDuringAThinkAreDroppedEndIncluded) {
  sendAndDrain("INFO timeout_turn 150");
  sendAndDrain("TURN 7,7");
  for (const char* line :
       {"END", "START 20", "TAKEBACK", "ABOUT", "INFO static 0", "YXSHOWFORBID"}) {
    sendAndDrain(line);
  }
  sendAndDrain("BEGIN");  // handled once the lines above are
  releaseThink();
  EXPECT_TRUE(isMove(brain.readReply()));
  // Nothing was answered or run: still a 15-board, 7,7 still in the record, the engine alive.
  const std::optional<std::string> about = brain.ask("ABOUT");
  EXPECT_TRUE(isAboutLine(about)) << about.value_or("(nothing)");
  EXPECT_TRUE(startsWith(brain.ask("TURN 17,17"), "ERROR"));
  EXPECT_TRUE(startsWith(brain.ask("TURN 7,7"), "ERROR"));
  brain.send("END");
  EXPECT_EQ(brain.waitExit(), 0);
}

TEST_F(HeldThink, StopSentBeforeTheTimerRunsEndsTheThink) {
  // Default time settings: a lost stop would let this think run for minutes.
  sendAndDrain("TURN 7,7");
  sendAndDrain("YXSTOP");
  sendAndDrain("ABOUT");  // dropped; only ensures the stop was handled
  releaseThink();
  EXPECT_TRUE(isMove(brain.readReply(STOPPED_THINK_MS)));
}

TEST(ParameterSession, ParametersThatAreNoNumbersStillGiveMoves) {
  std::vector<std::string> arguments(RELOAD_SWITCH, "nan");
  arguments.insert(arguments.end(), {"0", "-nan"});
  for (const std::string rule : {"0", "1", "4"}) {  // free-style, exactly five, Renju
    SCOPED_TRACE("rule " + rule);
    EngineProcess brain(arguments);
    ASSERT_EQ(brain.readLine(), READY_LINE);
    brain.send("INFO timeout_turn 150");
    brain.send("INFO rule " + rule);
    ASSERT_EQ(brain.ask("START 15"), "OK");
    EXPECT_TRUE(isMove(brain.ask("TURN 7,7")));
    EXPECT_TRUE(isMove(brain.ask("TURN 8,9")));
  }
}

TEST(ParameterSession, CommandLineParametersReplaceTheFile) {
  TempDir dir;
  const std::string binary = engineBesidePipe(dir);  // reading this file would hang start-up
  std::vector<std::string> arguments = {"1", "2", "x", "-3e2"};
  for (int i = 0; i < 400; ++i) arguments.emplace_back("0");  // entry 373 too: no reloads
  EngineProcess brain(arguments, binary);
  ASSERT_EQ(brain.readLine(), READY_LINE);
  ASSERT_EQ(brain.ask("START 15"), "OK");
  EXPECT_TRUE(isMove(brain.ask("BEGIN")));
}

// A parameter file with `item(i)` at every entry i but the reload switch.
template <typename Item>
std::string extremeParameters(Item item) {
  std::string content;
  for (int i = 0; i < RELOAD_SWITCH; ++i) content += std::string(item(i)) + " ";
  return content + "0 " + item(REDUCTION_WEIGHT) + "\n";
}

TEST(ParameterSession, AnyParameterFileLetsTheEngineStartAndPlay) {
  const std::vector<std::string> files = {
      "",
      "# weights\n1.5 2.5\n",
      "1 2 x 9\n3\n\n#\n\t4\r\n",
      std::string(100000, '7') + "\n" + std::string(3000, ' ') + "1e999 -1e999 nan inf 0x10\n",
      [] {
        std::string many;
        for (int i = 0; i < 1000; ++i) many += std::to_string(i % 7) + (i % 13 == 0 ? "\n" : " ");
        return many;
      }(),
      // Every weight, cost and the reduction weight infinite, then of alternating sign (the
      // sums of opposite infinities are not numbers); the reload switch stays 0.
      extremeParameters([](int) { return "1e999"; }),
      extremeParameters([](int i) { return i % 2 == 0 ? "1e999" : "-1e999"; }),
      extremeParameters([](int i) { return i % 3 == 0 ? "-4e9" : "3e9"; }),
  };
  for (const std::string& content : files) {
    SCOPED_TRACE(content.substr(0, 40));
    TempDir dir;
    dir.write("zbconfig.txt", content);
    EngineProcess brain({}, dir.copyEngine());
    ASSERT_EQ(brain.readLine(), READY_LINE);
    brain.send("INFO timeout_turn 150");
    ASSERT_EQ(brain.ask("START 15"), "OK");
    EXPECT_TRUE(isMove(brain.ask("BEGIN")));
    EXPECT_TRUE(isMove(brain.ask("TURN 8,8")));
    brain.send("END");
    EXPECT_EQ(brain.waitExit(), 0);
  }
}

// The summary line of a node-limited think after 7,7 on 15x15: a fixed search whose evaluation
// shows the weights in use.
std::string summaryOfOneThink(const std::string& binary) {
  EngineProcess brain({}, binary);
  if (brain.readLine() != READY_LINE) return "no ready line";
  brain.send("INFO max_node 2000");
  if (brain.ask("START 15") != "OK") return "START failed";
  brain.send("TURN 7,7");
  std::string summary;
  for (std::optional<std::string> line; (line = brain.readLine()) && !isMove(line);) {
    if (startsWith(line, "MESSAGE Nodes=")) summary = *line;
  }
  const size_t evaluation = summary.find("Evaluation=");
  return evaluation == std::string::npos ? "no summary line" : summary.substr(evaluation);
}

TEST(ParameterSession, FileBesideTheEngineIsFoundThroughItsPath) {
  TempDir plain;
  TempDir weighted;
  std::string zeros;
  for (int i = 0; i < RELOAD_SWITCH; ++i) zeros += "0 ";
  weighted.write("zbconfig.txt", zeros + "\n");
  const std::string withoutFile = summaryOfOneThink(plain.copyEngine());
  const std::string withFile = summaryOfOneThink(weighted.copyEngine());
  ASSERT_EQ(withoutFile.rfind("Evaluation=", 0), 0u) << withoutFile;
  EXPECT_NE(withFile, withoutFile);
}

TEST(ParameterSession, ReloadSwitchRereadsTheFileAtEveryThink) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < RELOAD_SWITCH; ++i) content += "0 ";
  content += "1\n";  // entry 373: reload before every think
  dir.write("zbconfig.txt", content);
  EngineProcess brain({}, dir.copyEngine());
  ASSERT_EQ(brain.readLine(), READY_LINE);
  brain.send("INFO timeout_turn 100");
  ASSERT_EQ(brain.ask("START 15"), "OK");
  EXPECT_TRUE(isMove(brain.ask("TURN 7,7")));
  // A file that goes away or turns to garbage between moves changes nothing for the protocol.
  std::remove(dir.file("zbconfig.txt").c_str());
  EXPECT_TRUE(isMove(brain.ask("TURN 6,6")));
  dir.write("zbconfig.txt", "garbage\n");
  EXPECT_TRUE(isMove(brain.ask("TURN 5,5")));
  // With a pipe in its place the next think waits for it before it moves.
  if (!engineIsNative()) GTEST_SKIP() << "a named pipe as the parameter file";
  std::remove(dir.file("zbconfig.txt").c_str());
  mkfifo(dir.file("zbconfig.txt").c_str(), 0600);
  brain.send("TURN 14,0");
  EXPECT_EQ(brain.readLine(200), std::nullopt);
  ASSERT_TRUE(releasePipe(dir.file("zbconfig.txt")));
  EXPECT_TRUE(isMove(brain.readReply()));
  brain.send("END");
  EXPECT_EQ(brain.waitExit(), 0);
}

}  // namespace
