// INFO settings, the parameter file and command-line parameters.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine_state.h"
#include "protocol/default_params.h"
#include "protocol/settings.h"
#include "support/engine_process.h"

namespace {

// Entries 156 and 157 as resetSettings leaves them. Each successful parameter file load adds
// THREAT_UNIT on top, so one load gives 65575.5 + 65536 = 131111.5.
constexpr double BUILT_IN_THREAT_ENTRY = 65575.5;

// The tests change the global engine state, so each one starts from a reset. The three aliases
// below share this fixture and only give the tests separate suite names.
class Settings_ : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rule flags sit on the board, outside engine.settings, so they are cleared separately.
    // Without that, a rule set by one test could still be on in the next.
    resetSettings(engine.settings);
    ctx().board.exactFiveRule = 0;
    ctx().board.renjuRule = 0;
  }
  double param(int i) const { return engine.settings.params[i]; }
};

using InfoSettings = Settings_;
using ParameterFile = Settings_;
using ParameterArguments = Settings_;

TEST_F(InfoSettings, BuiltInValues) {
  const Settings& s = engine.settings;
  // Written as literals, so a changed default fails here, while OtherKeysChangeNothing follows the
  // constants.
  EXPECT_EQ(s.timeoutTurn, 30000000);
  EXPECT_EQ(s.timeLeft, 30000000);
  EXPECT_EQ(s.staticWindow, 1);
  EXPECT_EQ(s.maxNode, 0);
  EXPECT_EQ(s.computeVcf, 1);
  EXPECT_EQ(param(156), BUILT_IN_THREAT_ENTRY);
  EXPECT_EQ(param(157), BUILT_IN_THREAT_ENTRY);
  EXPECT_EQ(param(RELOAD_SWITCH), 0);
  EXPECT_EQ(param(REDUCTION_WEIGHT), 0.9);
}

TEST_F(InfoSettings, TimeKeysWithTheirSpecialZeroes) {
  const Settings& s = engine.settings;
  applyInfo("timeout_turn", 0);
  EXPECT_EQ(s.timeoutTurn, 200);
  applyInfo("timeout_turn", 5000);
  EXPECT_EQ(s.timeoutTurn, 5000);
  applyInfo("timeout_match", 0);
  EXPECT_EQ(s.timeLeft, 99999999);
  applyInfo("timeout_match", 180000);
  EXPECT_EQ(s.timeLeft, 180000);
  // Both keys write timeLeft, but only timeout_match treats 0 as special. time_left stores zero
  // and negative values as they come.
  applyInfo("time_left", 0);
  EXPECT_EQ(s.timeLeft, 0);
  applyInfo("time_left", -5);
  EXPECT_EQ(s.timeLeft, -5);
}

// Bit 0 alone selects exactFive, bit 2 alone selects renju, neither clears both, and both together
// change nothing. So 9 (binary 1001) gives exactFive and 12 (1100) gives renju. -1 has both bits
// set and keeps the 0, 0 left by 8, while -4 has only bit 2 of the pair and gives renju.
TEST_F(InfoSettings, RuleValueSelectsTheRuleSetByBitsZeroAndTwo) {
  struct Step {
    int64_t value;
    int exactFive, renju;
  };
  // Applied in order: value 5 keeps whatever the previous step left.
  const Step steps[] = {{1, 1, 0}, {4, 0, 1}, {5, 0, 1}, {0, 0, 0}, {9, 1, 0}, {5, 1, 0},
                        {2, 0, 0}, {12, 0, 1}, {8, 0, 0}, {-1, 0, 0}, {-4, 0, 1}};
  for (const Step& s : steps) {
    applyInfo("rule", s.value);
    EXPECT_EQ(ctx().board.exactFiveRule, s.exactFive) << s.value;
    EXPECT_EQ(ctx().board.renjuRule, s.renju) << s.value;
  }
}

TEST_F(InfoSettings, StaticKeepsTheSignOfItsValue) {
  // The results match the C++ remainder of division by 2, which takes the sign of the dividend: 3
  // gives 1, -1 gives -1, and even values give 0.
  const std::pair<int64_t, int> cases[] = {{0, 0}, {3, 1}, {-1, -1}, {-4, 0}, {2, 0}, {1, 1}};
  for (const auto& [value, expected] : cases) {
    applyInfo("static", value);
    EXPECT_EQ(engine.settings.staticWindow, expected) << value;
  }
}

TEST_F(InfoSettings, NodeLimitAndVcfSwitch) {
  // Too large for 32 bits, so a narrowing anywhere on the way to maxNode would show. compute_vcf
  // below does keep only the low half.
  applyInfo("max_node", 123456789012LL);
  EXPECT_EQ(engine.settings.maxNode, 123456789012LL);
  applyInfo("compute_vcf", 0);
  EXPECT_EQ(engine.settings.computeVcf, 0);
  applyInfo("compute_vcf", (int64_t{1} << 32) + 7);  // low 32 bits
  EXPECT_EQ(engine.settings.computeVcf, 7);
}

// After YXSHOWINFO the board GUI's numbering and keys: rule 2 is Renju (3 changes nothing), a
// node limit of 0 or less is none, and its own keys are read; before it they change nothing.
TEST_F(InfoSettings, GuiModeReadsTheGuiKeys) {
  Settings& s = engine.settings;
  for (const char* key : {"max_depth", "time_increment", "caution_factor", "hash_size"})
    applyInfo(key, 2);
  // Outside GUI mode the bit rule applies: 2 has neither bit 0 nor bit 2, so renjuRule stays 0.
  // The same value turns it on once guiMode is set.
  applyInfo("rule", 2);
  applyInfo("max_node", -1);
  EXPECT_EQ(s.maxDepth, 0);
  EXPECT_EQ(s.timeIncrement, 0);
  EXPECT_EQ(s.cautionFactor, 1);
  EXPECT_EQ(s.hashSizeKiB, 0);
  EXPECT_EQ(ctx().board.renjuRule, 0);
  EXPECT_EQ(s.maxNode, -1);

  s.guiMode = 1;
  struct Step {
    int64_t rule;
    int exactFive, renju;
  };
  // The order matters: 3 comes right after 1 and must leave its 1, 0 in place. 4 selects renju in
  // both numberings.
  for (const Step& step : {Step{2, 0, 1}, Step{1, 1, 0}, Step{3, 1, 0}, Step{0, 0, 0},
                           Step{4, 0, 1}}) {
    applyInfo("rule", step.rule);
    EXPECT_EQ(ctx().board.exactFiveRule, step.exactFive) << step.rule;
    EXPECT_EQ(ctx().board.renjuRule, step.renju) << step.rule;
  }
  applyInfo("max_node", -1);
  EXPECT_EQ(s.maxNode, 0);
  applyInfo("max_node", 500000);
  EXPECT_EQ(s.maxNode, 500000);
  applyInfo("max_depth", 12);
  applyInfo("time_increment", 3000);
  applyInfo("caution_factor", 9);
  // These two keys have no check of their own. The expectations below show that they leave the
  // three values set before them alone.
  applyInfo("vcthread", 1);
  applyInfo("thread_split_depth", 8);
  EXPECT_EQ(s.maxDepth, 12);
  EXPECT_EQ(s.timeIncrement, 3000);
  // The 9 is cut to the maximum, not refused.
  EXPECT_EQ(s.cautionFactor, MAX_CAUTION_FACTOR);
}

// The GUI's hash size (KiB) gives the table a power of two at most that size, within the memory
// limit's share and the engine's own bounds; 0 leaves the limit's share.
TEST_F(InfoSettings, HashSizeSizesTheTableWithinTheLimits) {
  Settings& s = engine.settings;
  struct Case {
    int64_t hashKiB, maxMemory;
    std::size_t bytes;
  };
  // hashKiB counts KiB but maxMemory counts bytes, and a maxMemory of 0 sets no limit. 65536 KiB
  // is exactly 64 MiB. In the last case 262144 KiB asks for 256 MiB, but the 100 MiB limit brings
  // the table down to 64 MiB.
  const Case cases[] = {
      {0, 0, TT_MAX_BYTES},
      {65536, 0, std::size_t{64} << 20},
      {100000, 0, std::size_t{64} << 20},       // 97.7 MiB: the power of two below
      {1, 0, TT_MIN_BYTES},
      {int64_t{1} << 40, 0, TT_MAX_BYTES},
      {262144, int64_t{100} << 20, std::size_t{64} << 20},  // the memory limit's share
  };
  for (const Case& c : cases) {
    s.hashSizeKiB = c.hashKiB;
    s.maxMemory = c.maxMemory;
    EXPECT_EQ(settingsTableBytes(s), c.bytes) << c.hashKiB << " KiB, limit " << c.maxMemory;
  }
}

TEST_F(InfoSettings, OtherKeysChangeNothing) {
  // Keys must match whole and in lower case: "Rule", "TIMEOUT_TURN" or "time_left_" would
  // otherwise put a 1 into one of the fields checked below.
  for (const char* key : {"Rule", "TIMEOUT_TURN", "max_memory", "game_type", "evaluate",
                          "folder", "time_left_", ""}) {
    applyInfo(key, 1);
  }
  EXPECT_EQ(engine.settings.timeoutTurn, DEFAULT_TIMEOUT_TURN);
  EXPECT_EQ(engine.settings.timeLeft, DEFAULT_TIME_LEFT);
  EXPECT_EQ(ctx().board.exactFiveRule, 0);
}

TEST_F(ParameterFile, NumbersFillEntriesInOrderThenTheThreatUnitIsAdded) {
  TempDir dir;
  ASSERT_TRUE(loadParameterFile(dir.write("zbconfig.txt", "1.5 2.5\n").c_str()));
  EXPECT_EQ(param(0), 1.5);
  EXPECT_EQ(param(1), 2.5);
  EXPECT_EQ(param(2), DEFAULT_PARAMS[2]);
  EXPECT_EQ(param(156), 131111.5);
  EXPECT_EQ(param(157), 131111.5);
}

TEST_F(ParameterFile, ABadItemZeroesItsEntryAndEndsItsLine) {
  TempDir dir;
  // The '#' is itself a bad item: it zeroes entry 0 and drops its line, then 1 overwrites that
  // zero. Likewise x zeroes entry 2, the 9 is skipped, and the 3 on the next line lands in entry
  // 2.
  const std::string path = dir.write("zbconfig.txt", "# weights\n1 2 x 9\n3\n");
  ASSERT_TRUE(loadParameterFile(path.c_str()));
  EXPECT_EQ(param(0), 1);
  EXPECT_EQ(param(1), 2);
  EXPECT_EQ(param(2), 3);
  EXPECT_EQ(param(3), DEFAULT_PARAMS[3]);
  // Without a next line the zero stays.
  ASSERT_TRUE(loadParameterFile(dir.write("zbconfig.txt", "4 5 6e\n").c_str()));
  EXPECT_EQ(param(1), 5);
  // Entry 2 held 3 from the first load, so this 0 comes from "6e", which is refused whole and not
  // read as 6.
  EXPECT_EQ(param(2), 0);
}

TEST_F(ParameterFile, NotationBlankLinesAndLineEnds) {
  TempDir dir;
  const std::string path =
      dir.write("zbconfig.txt", "\n-1e2\t+.5  3.\r\n\n#1 2\n  -0.25E-1 7\n 8");
  ASSERT_TRUE(loadParameterFile(path.c_str()));
  // "#1 2" supplies no value: its zero in entry 3 is replaced by -0.025 from the following line.
  // The final 8 counts although no line end follows it.
  const double expected[] = {-100, 0.5, 3, -0.025, 7, 8};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(param(i), expected[i]) << i;
  EXPECT_EQ(param(6), DEFAULT_PARAMS[6]);
}

TEST_F(ParameterFile, AtMostAllEntriesAreStored) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < PARAM_COUNT + 5; ++i) content += std::to_string(i) + " ";
  content += "x\n";  // a bad item after the last entry writes nothing
  ASSERT_TRUE(loadParameterFile(dir.write("zbconfig.txt", content).c_str()));
  EXPECT_EQ(param(0), 0);
  EXPECT_EQ(param(155), 155);
  // The unit is added after the file's numbers are stored, so it also applies to an entry the file
  // has set.
  EXPECT_EQ(param(156), 156 + THREAT_UNIT);
  EXPECT_EQ(param(PARAM_COUNT - 1), PARAM_COUNT - 1);
}

TEST_F(ParameterFile, EveryOpeningAddsTheThreatUnitAndAMissingFileChangesNothing) {
  TempDir dir;
  const std::string empty = dir.write("zbconfig.txt", "");
  ASSERT_TRUE(loadParameterFile(empty.c_str()));
  ASSERT_TRUE(loadParameterFile(empty.c_str()));
  // Loading does not reset the entries first, so the unit piles up even when the file holds no
  // numbers: 65575.5 + 2 * 65536 = 196647.5.
  EXPECT_EQ(param(156), BUILT_IN_THREAT_ENTRY + 2 * THREAT_UNIT);
  EXPECT_FALSE(loadParameterFile(dir.file("missing.txt").c_str()));
  EXPECT_EQ(param(156), BUILT_IN_THREAT_ENTRY + 2 * THREAT_UNIT);
  EXPECT_EQ(param(0), DEFAULT_PARAMS[0]);
}

TEST_F(ParameterArguments, ReplaceTheFirstEntriesWithoutTheThreatUnit) {
  const char* arguments[] = {"1", "2", "3"};
  loadParameterArguments(3, arguments);
  EXPECT_EQ(param(0), 1);
  EXPECT_EQ(param(1), 2);
  EXPECT_EQ(param(2), 3);
  EXPECT_EQ(param(3), DEFAULT_PARAMS[3]);
  EXPECT_EQ(param(156), BUILT_IN_THREAT_ENTRY);
  EXPECT_EQ(param(157), BUILT_IN_THREAT_ENTRY);
}

TEST_F(ParameterArguments, TextThatIsNoNumberGivesZeroAndExtraArgumentsAreDropped) {
  // Ten more than there are entries. Unlike in the file, a bad item does not end anything: "abc"
  // gives 0 and the next argument still goes to entry 1.
  std::vector<std::string> text(PARAM_COUNT + 10, "4.25");
  text[0] = "abc";
  text[1] = "-2.5e1";
  // Holds pointers into the strings of text, which must stay alive and unchanged until the call
  // returns.
  std::vector<const char*> arguments;
  for (const std::string& t : text) arguments.push_back(t.c_str());
  loadParameterArguments(static_cast<int>(arguments.size()), arguments.data());
  EXPECT_EQ(param(0), 0);
  EXPECT_EQ(param(1), -25);
  EXPECT_EQ(param(PARAM_COUNT - 1), 4.25);
}

}  // namespace
