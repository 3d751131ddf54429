/*
 * Runs an engine as a child process over two pipes and gives tests temporary directories to run it
 * in. The constructor builds the command and spawns it, sendRaw() writes to one pipe, and
 * readLine() gathers bytes from the other in pending_ until a whole line is there; readReply() and
 * ask() build on that. Waits with a limit count down to a deadline fixed on entry. waitExit(),
 * running() and the destructor can each reap the child, so exitStatus_ records that it is gone and
 * keeps its pid from being used again.
 */
#include "support/engine_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine_pipe.h"

namespace {

using Clock = std::chrono::steady_clock;

// A program named without a directory, looked up on PATH as a shell would (the child is started
// without one).
std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (program.find('/') != std::string::npos || path == nullptr) return program;
  std::istringstream directories(path);
  for (std::string directory; std::getline(directories, directory, ':');) {
    // An empty entry means the current directory: "/usr/bin::/bin" makes the second candidate "./"
    // plus the program.
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return program;
}

// The engine command as words: ZEMBRIK_ENGINE_CMD split at blanks, or this build's engine.
std::vector<std::string> engineCommand() {
  const char* command = std::getenv("ZEMBRIK_ENGINE_CMD");
  std::vector<std::string> words;
  std::istringstream text(command != nullptr ? command : "");
  for (std::string word; text >> word;) words.push_back(word);
  // Also covers a variable holding only blanks, so front() here and back() in the callers have a
  // word to return.
  if (words.empty()) words.emplace_back(ZEMBRIK_ENGINE_PATH);
  words.front() = onPath(words.front());
  return words;
}

// Clamped at 0 because poll() takes a negative timeout as a wait without end.
int msLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::string engineBinary() { return engineCommand().back(); }

bool engineIsNative() { return engineCommand().size() == 1; }

std::optional<std::pair<int, int>> parseMove(const std::optional<std::string>& line) {
  if (!line) return std::nullopt;
  int numbers[2] = {0, 0};
  size_t at = 0;
  for (int k = 0; k < 2; ++k) {
    if (k == 1 && (at >= line->size() || (*line)[at++] != ',')) return std::nullopt;
    const size_t first = at;
    // Six digits at most keep the number within int; a seventh stops the loop and then fails the
    // comma or end check, as in "1234567,1". A sign is no digit, so "-1,0" is refused too.
    while (at < line->size() && (*line)[at] >= '0' && (*line)[at] <= '9' && at - first < 6) {
      numbers[k] = numbers[k] * 10 + ((*line)[at++] - '0');
    }
    if (at == first) return std::nullopt;
  }
  if (at != line->size()) return std::nullopt;
  return std::make_pair(numbers[0], numbers[1]);
}

bool isAboutLine(const std::optional<std::string>& line) {
  if (!line) return false;
  const std::string& text = *line;
  const std::string head = "name=\"Zembrik\", version=\"5.1.3\"";
  if (text.rfind(head, 0) != 0) return false;
  size_t at = head.size();
  for (const char* key : {"author", "country", "email", "www"}) {
    const std::string opening = std::string(", ") + key + "=\"";
    // `at` is at most text.size(), being one past a quote that was found, so compare() cannot
    // throw; a line that ends early just differs.
    if (text.compare(at, opening.size(), opening) != 0) return false;
    const size_t closing = text.find('"', at + opening.size());
    if (closing == std::string::npos) return false;
    at = closing + 1;
  }
  return at == text.size();
}

EngineProcess::EngineProcess(const std::vector<std::string>& arguments,
                             const std::string& binary) {
  std::vector<std::string> argv = engineCommand();
  // Only the last word is replaced, which leaves a launcher in front of it; the arguments then
  // follow the engine file.
  argv.back() = binary;
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const arena::PipedChild child = arena::spawnPiped(argv, "", false);
  if (child.pid < 0) return;
  pid_ = child.pid;
  toEngine_ = child.toChild;
  fromEngine_ = child.fromChild;
  if (!engineIsNative()) {
    // poll() consumes nothing, so the first output is still there for readLine().
    pollfd fd{fromEngine_, POLLIN, 0};
    while (poll(&fd, 1, LAUNCHER_START_TIMEOUT_MS) < 0 && errno == EINTR) {
    }
  }
}

EngineProcess::~EngineProcess() {
  closeInput();
  // running() reaps a child that has already ended, so the kill goes only to one not yet
  // collected, and the waitpid() after it leaves no zombie.
  if (pid_ > 0 && !exitStatus_ && running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fromEngine_ >= 0) close(fromEngine_);
}

bool EngineProcess::sendRaw(const std::string& text) { return arena::writeAll(toEngine_, text); }

std::optional<std::string> EngineProcess::readLine(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    // Comes after the search of pending_, so whole lines already read are still returned once
    // output has closed. A last piece without a newline is not.
    if (outputClosed_ || fromEngine_ < 0) return std::nullopt;
    pollfd fd{fromEngine_, POLLIN, 0};
    const int ready = poll(&fd, 1, msLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t n = read(fromEngine_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      outputClosed_ = true;
      continue;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

std::optional<std::string> EngineProcess::readReply(int timeoutMs) {
  // One deadline for all the lines: a stream of MESSAGE lines does not extend the wait.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::optional<std::string> line = readLine(msLeft(deadline));
    if (!line || line->rfind("MESSAGE", 0) != 0) return line;
  }
}

// Takes the next reply in the stream, so replies to earlier commands must have been read first.
std::optional<std::string> EngineProcess::ask(const std::string& line, int timeoutMs) {
  if (!send(line)) return std::nullopt;
  return readReply(timeoutMs);
}

int EngineProcess::unreadInput() const {
  int bytes = 0;
  // A closed pipe or a failed query counts as 0, which waitInputDrained() takes as drained.
  if (toEngine_ < 0 || ioctl(toEngine_, FIONREAD, &bytes) != 0) return 0;
  return bytes;
}

bool EngineProcess::waitInputDrained(int timeoutMs) const {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (unreadInput() > 0) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void EngineProcess::closeInput() {
  if (toEngine_ >= 0) close(toEngine_);
  // Makes a second call harmless, such as the destructor's after a test has closed the input
  // itself.
  toEngine_ = -1;
}

std::optional<int> EngineProcess::waitExit(int timeoutMs) {
  if (exitStatus_) return exitStatus_;
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (!WIFEXITED(status)) return std::nullopt;
      return exitStatus_;
    }
    if (done < 0 || Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(pid_, SIGKILL);
  // Blocks only until the killed child is collected.
  waitpid(pid_, nullptr, 0);
  exitStatus_ = -1;
  return std::nullopt;
}

bool EngineProcess::running() {
  if (pid_ <= 0 || exitStatus_) return false;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  // waitpid() yields a status once, so it is kept here for a later waitExit().
  exitStatus_ = done == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return false;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zembrik-XXXXXX").string();
  // mkdtemp() fills in the X's in place, hence the writable buffer; on failure path_ stays empty
  // and the destructor removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
  const std::string target = file(name);
  std::ofstream out(target, std::ios::binary);
  out << content;
  return target;
}

std::string TempDir::copyEngine(const std::string& binary) const {
  const std::string target = file(std::filesystem::path(binary).filename().string());
  std::error_code ignored;
  std::filesystem::copy_file(binary, target, std::filesystem::copy_options::overwrite_existing,
                             ignored);
  return target;
}
