#include "protocol/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "control/output.h"
#include "decision/helper_search.h"
#include "engine_state.h"
#include "platform/system.h"
#include "protocol/default_params.h"

void resetSettings(Settings& settings) {
  settings.timeoutTurn = DEFAULT_TIMEOUT_TURN;
  settings.timeLeft = DEFAULT_TIME_LEFT;
  settings.staticWindow = 1;
  settings.maxNode = 0;
  settings.computeVcf = 1;
  settings.showDetail = 0;
  settings.threadNum = 1;
  settings.maxMemory = 0;
  settings.search = SEARCH_CLASSIC;
  settings.learnedEval = 0;
  settings.learnedOrder = 0;
  settings.guiMode = 0;
  settings.hashSizeKiB = 0;
  settings.maxDepth = 0;
  settings.timeIncrement = 0;
  settings.cautionFactor = 1;
  settings.pondering = 0;
  for (int i = 0; i < PARAM_COUNT; ++i) settings.params[i] = DEFAULT_PARAMS[i];
}

int maxSearchThreads() {
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(2 * processors, 1, MAX_SEARCH_THREADS);
}

std::size_t settingsTableBytes(const Settings& settings) {
  const std::size_t limit = tableBytesFor(settings.maxMemory, settings.threadNum);
  if (settings.hashSizeKiB <= 0) return limit;
  // A power of two of at least the smallest table: the GUI offers 2^k KiB.
  const int64_t asked = std::min<int64_t>(settings.hashSizeKiB, static_cast<int64_t>(TT_MAX_BYTES) /
                                                                     BYTES_PER_KIB) *
                        BYTES_PER_KIB;
  std::size_t bytes = TT_MIN_BYTES;
  while (bytes * 2 <= static_cast<std::size_t>(asked)) bytes *= 2;
  return std::min(bytes, limit);
}

namespace {

// The keys of the board GUI, and its own reading of two shared ones. Returns false for a key it
// leaves to the common table.
bool applyGuiInfo(const char* key, int64_t value) {
  Settings& s = engine.settings;
  BoardState& b = ctx().board;
  if (std::strcmp(key, "rule") == 0) {
    const int exactFive = b.exactFiveRule, renju = b.renjuRule;
    if (value == GUI_RULE_FREESTYLE) {
      b.exactFiveRule = 0;
      b.renjuRule = 0;
    } else if (value == GUI_RULE_EXACT_FIVE) {
      b.exactFiveRule = 1;
      b.renjuRule = 0;
    } else if (value == GUI_RULE_RENJU || value == GUI_RULE_RENJU_ALSO) {
      b.exactFiveRule = 0;
      b.renjuRule = 1;
    } else {
      reply("MESSAGE Rule %lld is not supported; the rule stays as it was.",
            static_cast<long long>(value));
    }
    // The table outlives the GUI's STARTs; what it learned under another rule is wrong now.
    if (b.exactFiveRule != exactFive || b.renjuRule != renju) clearTransTable();
  } else if (std::strcmp(key, "max_node") == 0) {
    s.maxNode = value > 0 ? value : 0;  // the GUI's "no limit" is -1
  } else if (std::strcmp(key, "hash_size") == 0) {
    s.hashSizeKiB = value > 0 ? value : 0;
    resizeTransTable(settingsTableBytes(s));
  } else if (std::strcmp(key, "max_depth") == 0) {
    s.maxDepth = static_cast<int>(std::clamp<int64_t>(value, 0, MAX_DEPTH_SETTING));
  } else if (std::strcmp(key, "time_increment") == 0) {
    s.timeIncrement = value > 0 ? value : 0;
  } else if (std::strcmp(key, "caution_factor") == 0) {
    s.cautionFactor = static_cast<int>(std::clamp<int64_t>(value, 0, MAX_CAUTION_FACTOR));
  } else {
    // vcthread and thread_split_depth tune another engine's threads: taken without effect.
    return false;
  }
  return true;
}

}  // namespace

void applyInfo(const char* key, int64_t value) {
  Settings& s = engine.settings;
  BoardState& b = ctx().board;
  if (s.guiMode != 0 && applyGuiInfo(key, value)) return;
  if (std::strcmp(key, "timeout_turn") == 0) {
    s.timeoutTurn = value == 0 ? TIMEOUT_TURN_FOR_ZERO : value;
  } else if (std::strcmp(key, "timeout_match") == 0) {
    s.timeLeft = value == 0 ? TIME_LEFT_FOR_ZERO_MATCH : value;
  } else if (std::strcmp(key, "time_left") == 0) {
    s.timeLeft = value;
  } else if (std::strcmp(key, "rule") == 0) {
    // Bit 0 asks for exactly five, bit 2 for Renju; both together keep the rule as it is.
    switch (value & RULE_MASK) {
      case 0: b.exactFiveRule = 0; b.renjuRule = 0; break;
      case 1: b.exactFiveRule = 1; b.renjuRule = 0; break;
      case 4: b.exactFiveRule = 0; b.renjuRule = 1; break;
      default: break;
    }
  } else if (std::strcmp(key, "static") == 0) {
    s.staticWindow = static_cast<int>(value % 2);  // keeps the sign: -1 also means whole board
  } else if (std::strcmp(key, "max_node") == 0) {
    s.maxNode = value;
  } else if (std::strcmp(key, "compute_vcf") == 0) {
    s.computeVcf = static_cast<int32_t>(static_cast<uint32_t>(value));
  } else if (std::strcmp(key, "show_detail") == 0) {
    s.showDetail = value != 0 ? 1 : 0;
  } else if (std::strcmp(key, "max_memory") == 0) {
    // The manager ends an engine that grows beyond this: the table shrinks to fit (a new size
    // starts empty), and with 0 it is the full table again.
    s.maxMemory = value;
    resizeTransTable(settingsTableBytes(s));
  } else if (std::strcmp(key, "thread_num") == 0) {
    // 0 (or less) means one; each thread's state counts against the memory limit.
    s.threadNum = static_cast<int>(std::clamp<int64_t>(value, 1, maxSearchThreads()));
    resizeTransTable(settingsTableBytes(s));
  } else if (std::strcmp(key, "pondering") == 0) {
    // Off unless asked for: tournament managers forbid thinking on the opponent's time.
    s.pondering = value != 0 ? 1 : 0;
  } else if (std::strcmp(key, "search") == 0) {
    // The move decision of the following move requests; other values leave it as it is.
    if (value == SEARCH_CLASSIC || value == SEARCH_FULL) s.search = static_cast<int>(value);
  } else if (std::strcmp(key, "learned_eval") == 0) {
    s.learnedEval = value != 0 ? 1 : 0;
  } else if (std::strcmp(key, "learned_order") == 0) {
    s.learnedOrder = value != 0 ? 1 : 0;
  }
  // game_type, evaluate, folder and every other key change nothing.
}

namespace {

// Longest item of the parameter file that can be a number; longer ones count as not a number.
constexpr int MAX_ITEM_LENGTH = 4095;

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool isItemSeparator(int ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f';
}

// A whole item in decimal notation: optional sign, digits with an optional fraction, optional
// exponent. Anything else (words, hexadecimal, "inf") is not a number.
bool parseDecimal(const char* text, double& value) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  while (isDigit(*p)) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    int exponentDigits = 0;
    while (isDigit(*p)) ++p, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (*p != '\0') return false;
  value = std::strtod(text, nullptr);
  return true;
}

}  // namespace

bool loadParameterFile(const std::filesystem::path& path) {
  std::FILE* file = openForReading(path);
  if (file == nullptr) return false;
  double* params = engine.settings.params;
  int count = 0;  // the count runs on across lines
  char item[MAX_ITEM_LENGTH + 1];
  int ch = std::getc(file);
  while (ch != EOF) {
    // Empty lines and lines that begin with '#' hold nothing.
    bool lineDone = ch == '\n' || ch == '#';
    while (ch != EOF && ch != '\n') {
      if (lineDone || isItemSeparator(ch)) {
        ch = std::getc(file);
        continue;
      }
      int length = 0;
      bool valid = true;
      while (ch != EOF && ch != '\n' && !isItemSeparator(ch)) {
        if (length < MAX_ITEM_LENGTH && ch != '\0') {
          item[length++] = static_cast<char>(ch);
        } else {
          valid = false;
        }
        ch = std::getc(file);
      }
      item[length] = '\0';
      double value = 0;
      if (valid && parseDecimal(item, value)) {
        if (count < PARAM_COUNT) params[count++] = value;
      } else {
        // The rest of the line is dropped; the entry this item would have filled becomes 0 and
        // the next line starts on that same entry.
        if (count < PARAM_COUNT) params[count] = 0;
        lineDone = true;
      }
    }
    if (ch == '\n') ch = std::getc(file);
  }
  std::fclose(file);
  // The file holds only the weight part of these two entries; the threat unit is added here.
  for (int entry : THREAT_UNIT_ENTRIES) params[entry] += THREAT_UNIT;
  return true;
}

std::filesystem::path besideExecutable(const char* name) {
  std::filesystem::path::string_type path = executablePath().native();
  if (path.empty() || path.size() > MAX_EXECUTABLE_PATH) return {};
  // Cut after the last path separator (npos + 1 is 0).
  path.erase(path.find_last_of(PATH_SEPARATORS) + 1);
  std::filesystem::path file(path);
  file += name;
  return file;
}

bool loadParameterFile() {
  const std::filesystem::path file = besideExecutable(PARAMETER_FILE_NAME);
  return !file.empty() && loadParameterFile(file);
}

void loadParameterArguments(int count, const char* const* arguments) {
  const int taken = count < PARAM_COUNT ? count : PARAM_COUNT;
  for (int k = 0; k < taken; ++k) engine.settings.params[k] = std::strtod(arguments[k], nullptr);
}
