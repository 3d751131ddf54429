#pragma once
// The settings file beside the executable: INFO settings that hold from start-up, for managers
// that start the engine bare and pass no options (and for release packages that choose the
// full-strength search).
//
// Format: one setting per line, an INFO key and an integer value, with blanks or '=' between
// them ("search 1", "thread_num = 2"); blank lines and lines that start with '#' or ';' hold
// nothing. Each setting is applied as the line "INFO key value" would be, in file order; a line
// of another form is skipped and reported on a MESSAGE line.

#include <cstdio>
#include <filesystem>

inline constexpr const char* SETTINGS_FILE_NAME = "zembrik.ini";

// Applies the settings of the file read from `file`; returns how many lines were applied.
// `source` names the file in the reports of skipped lines.
int applySettingsFile(std::FILE* file, const char* source);

// The same for "zembrik.ini" beside the running executable; false when there is none.
bool loadSettingsFile();
bool loadSettingsFile(const std::filesystem::path& path);
