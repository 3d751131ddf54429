#pragma once
// Runs the real engine binary as a child process, the way a tournament manager does: lines in on
// its standard input, reply lines out of its standard output. Every wait has a timeout and the
// child is killed when the helper goes away, so a broken engine fails a test instead of hanging it.
//
// The engine is the one of this build unless ZEMBRIK_ENGINE_CMD names another as a command, its
// last word the engine file and any words before it a launcher: with
// ZEMBRIK_ENGINE_CMD="wine build-windows/pbrain-zembrik.exe" the same tests drive the Windows
// engine under Wine.

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The engine file of the engine command.
std::string engineBinary();
// True when the engine runs as a Linux program of its own, false when through a launcher such as
// Wine (which, for one, cannot open a named pipe as a file).
bool engineIsNative();

// A move reply "x,y" as its two numbers; nothing for any other line.
std::optional<std::pair<int, int>> parseMove(const std::optional<std::string>& line);

// The about line: name and version of this engine, then author, country, email and www, each
// written key="value" and separated by ", ".
bool isAboutLine(const std::optional<std::string>& line);

// Generous limit for one reply; a healthy engine answers within milliseconds.
inline constexpr int REPLY_TIMEOUT_MS = 5000;
// A launcher such as Wine may take seconds to bring the engine up on a busy machine.
inline constexpr int LAUNCHER_START_TIMEOUT_MS = 60000;

class EngineProcess {
 public:
  // Starts `binary` (through the launcher of the engine command) with `arguments`; through a
  // launcher, waits until the engine has written its first output.
  explicit EngineProcess(const std::vector<std::string>& arguments = {},
                         const std::string& binary = engineBinary());
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The process id of the engine (or of its launcher).
  pid_t pid() const { return pid_; }

  // Writes the text as it is; false when the engine no longer reads.
  bool sendRaw(const std::string& text);
  // Writes one line with a newline.
  bool send(const std::string& line) { return sendRaw(line + "\n"); }

  // Next output line without its newline (LF or CR LF); nothing when none arrived in time or at
  // end of output.
  std::optional<std::string> readLine(int timeoutMs = REPLY_TIMEOUT_MS);
  // Next line that is not a "MESSAGE" line.
  std::optional<std::string> readReply(int timeoutMs = REPLY_TIMEOUT_MS);
  // send() then readReply().
  std::optional<std::string> ask(const std::string& line, int timeoutMs = REPLY_TIMEOUT_MS);

  // Bytes written to the engine's input that it has not read yet.
  int unreadInput() const;
  // Waits until the engine has read everything written to it so far; false on timeout.
  bool waitInputDrained(int timeoutMs = REPLY_TIMEOUT_MS) const;

  // Closes the engine's standard input (end of input).
  void closeInput();
  // Exit status once the engine has ended; nothing if it did not end in time (it is then killed)
  // or did not exit normally.
  std::optional<int> waitExit(int timeoutMs = REPLY_TIMEOUT_MS);
  // True while the process runs.
  bool running();

 private:
  pid_t pid_ = -1;
  int toEngine_ = -1;
  int fromEngine_ = -1;
  std::string pending_;  // output read but not yet returned as lines
  bool outputClosed_ = false;
  std::optional<int> exitStatus_;
};

// A fresh temporary directory, removed with everything in it when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes a text file in the directory and returns its path.
  std::string write(const std::string& name, const std::string& content) const;
  // Copies the engine binary into the directory (so that it finds a parameter file there).
  std::string copyEngine(const std::string& binary = engineBinary()) const;

 private:
  std::string path_;
};
