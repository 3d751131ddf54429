#pragma once
// INFO-driven settings and the tunable parameter array `params`.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "protocol/param_layout.h"

inline constexpr int64_t DEFAULT_TIMEOUT_TURN = 30000000;
inline constexpr int64_t DEFAULT_TIME_LEFT = 30000000;

// INFO search: the classic move decision (the default) or the full-strength search.
inline constexpr int SEARCH_CLASSIC = 0;
inline constexpr int SEARCH_FULL = 1;

struct Settings {
  int64_t timeoutTurn;
  int64_t timeLeft;
  int staticWindow;  // nonzero: the window is the whole board
  int64_t maxNode;   // 0: no node limit
  int computeVcf;    // 0: the VCF search reports no win at once
  int showDetail;    // nonzero: every finished iteration also prints its principal variation
  int threadNum;     // search threads of a think, the main one included (1 .. maxSearchThreads())
  int64_t maxMemory; // the process's memory limit in bytes (0: none)
  int search;        // the move decision: SEARCH_CLASSIC or SEARCH_FULL (INFO search)
  // The full-strength search's learned evaluation and learned move order (Value/learned_eval.h):
  // INFO learned_eval 1 and INFO learned_order 1; 0 (the default) keeps the pattern weights.
  // The classic search never reads them.
  int learnedEval;
  int learnedOrder;
  // Board GUI conventions, switched on for the rest of the process by YXSHOWINFO: INFO rule 2
  // is Renju, a node limit of 0 or less is none, a START of the size in play keeps the table and
  // the rule, and the GUI's own INFO keys below are read. Off for tournament managers.
  int guiMode;
  int64_t hashSizeKiB;    // the GUI's table size in KiB (0: as large as the limits allow)
  int maxDepth;           // deepest iteration of a move (0: no bound but the engine's own)
  int64_t timeIncrement;  // ms added to the time left after every move (0: none)
  int cautionFactor;      // 0..3, how wide a search looks at its candidate moves
  int pondering;          // nonzero: think on the opponent's time after every move
  double params[PARAM_COUNT];
};

// Puts every setting (and `params`) to its built-in value.
void resetSettings(Settings& settings);

// INFO values that stand for something else.
inline constexpr int64_t TIMEOUT_TURN_FOR_ZERO = 200;
inline constexpr int64_t TIME_LEFT_FOR_ZERO_MATCH = 99999999;
// INFO rule: the value AND 5 selects the rule set.
inline constexpr int64_t RULE_MASK = 5;
// INFO rule under the board GUI: its own numbering.
inline constexpr int64_t GUI_RULE_FREESTYLE = 0;
inline constexpr int64_t GUI_RULE_EXACT_FIVE = 1;
inline constexpr int64_t GUI_RULE_RENJU = 2;
inline constexpr int64_t GUI_RULE_RENJU_ALSO = 4;  // the tournament managers' value for Renju
inline constexpr int MAX_CAUTION_FACTOR = 3;
inline constexpr int64_t MAX_DEPTH_SETTING = 255;
inline constexpr int64_t BYTES_PER_KIB = 1024;

// Most search threads INFO thread_num may ask for: twice the processors the system reports
// (more only share the same processors), and never above the engine's own limit.
int maxSearchThreads();

// The table size the settings ask for: the memory limit's share, at most the GUI's hash size.
std::size_t settingsTableBytes(const Settings& settings);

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
