#include "platform/system.h"

#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>
#endif

#if defined(_WIN32)

namespace {

// Longest path GetModuleFileNameW is asked for (long paths included).
constexpr DWORD MAX_MODULE_PATH = 32768;
// The finest resolution of the system timer, in milliseconds.
constexpr UINT FINE_TIMER_MS = 1;

}  // namespace

std::filesystem::path executablePath() {
  std::wstring path(MAX_MODULE_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), MAX_MODULE_PATH);
  if (length == 0 || length >= MAX_MODULE_PATH) return {};
  path.resize(length);
  return path;
}

std::FILE* openForReading(const std::filesystem::path& path) {
  return _wfopen(path.c_str(), L"rb");
}

void prepareProcess() {
  // 1. Binary input: text mode would end the input at a Ctrl-Z byte; the command reader drops
  //    the CR of CR LF itself. Output stays in text mode, so every line ends in CR LF, as the
  //    Windows managers expect.
  _setmode(_fileno(stdin), _O_BINARY);
  // 2. The default timer tick of 15.6 ms would stretch every 1 ms sleep of the timer thread.
  timeBeginPeriod(FINE_TIMER_MS);
}

#else

std::filesystem::path executablePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return path;
}

std::FILE* openForReading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "r"); }

void prepareProcess() {}

#endif
