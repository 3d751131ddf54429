#pragma once
// One engine as a child process, driven the way a tournament manager drives it: protocol lines
// into its standard input, reply lines out of its standard output, every wait bounded by a
// deadline. The engine runs in a process group of its own, so that killing it also kills
// anything it started.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace arena {

using Clock = std::chrono::steady_clock;

// Milliseconds between two clock readings.
double millisecondsBetween(Clock::time_point from, Clock::time_point to);

// A child process with pipes on its standard input and output.
struct PipedChild {
  pid_t pid = -1;     // -1 when it could not be started
  int toChild = -1;   // write end of its standard input
  int fromChild = -1; // read end of its standard output
  int error = 0;      // errno of the failed start
};

// Starts argv[0] with the arguments, its standard error into `errorPath` (kept as ours when
// empty), in a process group of its own when `ownGroup`. SIGPIPE is ignored from then on, so
// that writing to a dead child fails instead of ending this process.
PipedChild spawnPiped(const std::vector<std::string>& argv, const std::string& errorPath,
                      bool ownGroup);

// Writes all of the text to the descriptor; false when the reader has gone.
bool writeAll(int fd, const std::string& text);

class EnginePipe {
 public:
  // Starts `command` through /bin/sh (so a path with arguments and quotes works); the engine's
  // standard error goes to `errorPath` (nothing, or /dev/null when empty).
  EnginePipe(const std::string& command, const std::string& errorPath);
  ~EnginePipe();
  EnginePipe(const EnginePipe&) = delete;
  EnginePipe& operator=(const EnginePipe&) = delete;

  bool started() const { return pid_ > 0; }

  // Writes one line and a newline; false when the engine no longer reads.
  bool send(const std::string& line);

  enum class Read { Line, Timeout, Closed };
  // The next output line (without its newline or carriage return) before the deadline.
  Read readLine(std::string& line, Clock::time_point deadline);

  // Kills the process group at once.
  void kill();
  // Waits for the process to end until the deadline, and kills it after that. Returns how it
  // ended: "exit 0", "exit 3", "signal 11 (Segmentation fault)", "killed".
  std::string waitEnd(Clock::time_point deadline);
  // True while the process has not ended (reaping it when it has).
  bool running();
  // How the process ended, once it has: as waitEnd describes it; empty while it runs.
  const std::string& ending() const { return ending_; }
  // True when the process ended on its own by a signal or with a nonzero status.
  bool crashed() const { return crashed_; }

 private:
  void noteStatus(int status);

  pid_t pid_ = -1;
  int toEngine_ = -1;
  int fromEngine_ = -1;
  std::string pending_;
  bool outputClosed_ = false;
  bool killed_ = false;
  bool crashed_ = false;
  std::string ending_;
};

}  // namespace arena
