#pragma once
// The few things the engine asks of the operating system besides threads and the table's
// memory: the executable's own path, opening a file, and the standard streams and timer set up
// for the protocol.

#include <cstdio>
#include <filesystem>

// Characters that end a directory in a path of this system: Windows takes either slash.
#if defined(_WIN32)
inline constexpr std::filesystem::path::value_type PATH_SEPARATORS[] = L"\\/";
#else
inline constexpr std::filesystem::path::value_type PATH_SEPARATORS[] = "/";
#endif

// The full path of the running executable; empty when the system does not tell.
std::filesystem::path executablePath();

// Opens a file to read its bytes as they are; nullptr when it cannot be opened.
std::FILE* openForReading(const std::filesystem::path& path);

// Once at start-up: standard input delivers the bytes the manager sent (the command reader takes
// CR LF and LF alike), and sleeps of one millisecond last about one millisecond, which the timer
// thread's polling relies on.
void prepareProcess();
