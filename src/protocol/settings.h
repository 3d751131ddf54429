#pragma once
// INFO-driven settings and the tunable parameter array `params`.

#include <cstdint>
#include <filesystem>

#include "protocol/param_layout.h"

inline constexpr int64_t DEFAULT_TIMEOUT_TURN = 30000000;
inline constexpr int64_t DEFAULT_TIME_LEFT = 30000000;

// INFO search: the classic move decision (the default) or the full-strength search.
inline constexpr int SEARCH_SPECIFIED = 0;
inline constexpr int SEARCH_FULL = 1;

struct Settings {
  int64_t timeoutTurn;
  int64_t timeLeft;
  int64_t timeIncrement;  // ms added to the match clock after each move (INFO time_increment)
  int staticWindow;  // nonzero: the window is the whole board
  int64_t maxNode;   // 0: no node limit
  int computeVcf;    // 0: the VCF search reports no win at once
  int showDetail;    // nonzero: every finished iteration also prints its principal variation
  int threadNum;     // search threads of a think, the main one included (1 .. maxSearchThreads())
  int64_t maxMemory; // the process's memory limit in bytes (0: none)
  int search;        // the move decision: SEARCH_SPECIFIED or SEARCH_FULL (INFO search)
  double params[PARAM_COUNT];
};

// Puts every setting (and `params`) to its built-in value.
void resetSettings(Settings& settings);

// INFO values that stand for something else.
inline constexpr int64_t TIMEOUT_TURN_FOR_ZERO = 200;
inline constexpr int64_t TIME_LEFT_FOR_ZERO_MATCH = 99999999;
// INFO rule: the value AND 5 selects the rule set.
inline constexpr int64_t RULE_MASK = 5;

// Most search threads INFO thread_num may ask for: twice the processors the system reports
// (more only share the same processors), and never above the engine's own limit.
int maxSearchThreads();

// One INFO line: sets the engine setting of `key` (case-sensitive); unknown keys do nothing.
void applyInfo(const char* key, int64_t value);

inline constexpr const char* PARAMETER_FILE_NAME = "zbconfig.txt";
inline constexpr int MAX_EXECUTABLE_PATH = 1000;

// The file `name` in the directory of the running executable; empty when that is unknown.
std::filesystem::path besideExecutable(const char* name);

// Reads the parameter file into `params` and then adds one threat unit to entries 156 and 157.
// Returns false (and changes nothing) when the file cannot be opened.
bool loadParameterFile(const std::filesystem::path& path);
// The same with "zbconfig.txt" in the directory of the running executable.
bool loadParameterFile();

// Command-line parameters: argument k goes to entry k (text that is no number gives 0); at most
// PARAM_COUNT are taken.
void loadParameterArguments(int count, const char* const* arguments);
