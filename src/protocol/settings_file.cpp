#include "protocol/settings_file.h"

#include <cstdint>
#include <limits>

#include "control/output.h"
#include "platform/system.h"
#include "protocol/line_scanner.h"
#include "protocol/settings.h"

namespace {

// Longest line taken; longer ones are skipped whole.
constexpr int MAX_SETTINGS_LINE = 255;
constexpr int MAX_KEY_LENGTH = 64;

bool isKeyCharacter(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '_';
}

// One line "key value" or "key = value"; false for any other form.
bool applyLine(const char* line) {
  Scanner args{line};
  args.skipBlanks();
  char key[MAX_KEY_LENGTH + 1];
  int length = 0;
  while (isKeyCharacter(*args.p)) {
    if (length == MAX_KEY_LENGTH) return false;
    key[length++] = *args.p++;
  }
  key[length] = '\0';
  if (length == 0) return false;
  args.skipBlanks();
  args.literal('=');
  int64_t value = 0;
  if (!args.integer(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()))
    return false;
  args.skipBlanks();
  if (*args.p != '\0') return false;
  applyInfo(key, value);
  return true;
}

}  // namespace

int applySettingsFile(std::FILE* file, const char* source) {
  char line[MAX_SETTINGS_LINE + 1];
  int applied = 0;
  int number = 0;
  for (;;) {
    // 1. One line up to its newline; a longer one is read to its end and skipped.
    int length = 0;
    bool tooLong = false;
    int ch;
    while ((ch = std::getc(file)) != EOF && ch != '\n') {
      if (length < MAX_SETTINGS_LINE)
        line[length++] = static_cast<char>(ch);
      else
        tooLong = true;
    }
    if (ch == EOF && length == 0 && !tooLong) break;
    line[length] = '\0';
    ++number;
    // 2. Blank lines and comments hold nothing.
    Scanner probe{line};
    probe.skipBlanks();
    if (!tooLong && (*probe.p == '\0' || *probe.p == '#' || *probe.p == ';')) continue;
    // 3. A setting, or a report of the line that is none.
    if (!tooLong && applyLine(line))
      ++applied;
    else
      reply("MESSAGE %s line %d skipped: not \"key value\".", source, number);
    if (ch == EOF) break;
  }
  return applied;
}

bool loadSettingsFile(const std::filesystem::path& path) {
  std::FILE* file = openForReading(path);
  if (file == nullptr) return false;
  applySettingsFile(file, SETTINGS_FILE_NAME);
  std::fclose(file);
  return true;
}

bool loadSettingsFile() {
  const std::filesystem::path file = besideExecutable(SETTINGS_FILE_NAME);
  return !file.empty() && loadSettingsFile(file);
}
