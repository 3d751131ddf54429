/*
 * Starts a child process with pipes on its input and output and trades text lines with it under
 * deadlines. spawnPiped builds the pipes and the process, and EnginePipe keeps the parent's two
 * ends. Output gathers in pending_ until readLine can cut a line from it. The process is reaped in
 * running or waitEnd, which pass its status to noteStatus; from then on a non-empty ending_ tells
 * the other methods that the pid is no longer theirs to signal or wait for.
 */
#include "engine_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace arena {

namespace {

constexpr int READ_CHUNK = 4096;
constexpr int REAP_POLL_MS = 2;

// The count is cut to whole milliseconds and one is added, so 4.7 ms left gives 5 and poll does
// not wake early. Below 1 ms it gives 0, and readLine then polls without waiting until the
// deadline passes. It never goes negative, which poll would take as no limit.
int msUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) + 1 : 0;
}

}  // namespace

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

PipedChild spawnPiped(const std::vector<std::string>& argv, const std::string& errorPath,
                      bool ownGroup) {
  signal(SIGPIPE, SIG_IGN);
  PipedChild child;
  int input[2], output[2];
  // Close-on-exec keeps these ends out of other children. An engine holding a copy of another's
  // input end would stop that one from seeing its input close.
  if (pipe2(input, O_CLOEXEC) != 0) {
    child.error = errno;
    return child;
  }
  if (pipe2(output, O_CLOEXEC) != 0) {
    child.error = errno;
    close(input[0]);
    close(input[1]);
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not carry the close-on-exec flag, so the child keeps them as its
  // standard streams.
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  if (!errorPath.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's pid, which is what lets kill signal
    // -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns the error number instead of setting errno. It does not search PATH, so
  // argv[0] must be a path.
  const int failed = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent must drop the child's ends: with its own copy of output[1] open, a read would not
  // report end of file after the child exits.
  close(input[0]);
  close(output[1]);
  if (failed != 0) {
    child.error = failed;
    close(input[1]);
    close(output[0]);
    return child;
  }
  child.pid = pid;
  child.toChild = input[1];
  child.fromChild = output[0];
  return child;
}

EnginePipe::EnginePipe(const std::string& command, const std::string& errorPath) {
  // With exec the engine replaces the shell, so pid_ and the exit status are the engine's own.
  const PipedChild child = spawnPiped({"/bin/sh", "-c", "exec " + command},
                                      errorPath.empty() ? "/dev/null" : errorPath, true);
  if (child.pid < 0) {
    ending_ = std::string("not started: ") + std::strerror(child.error);
    return;
  }
  pid_ = child.pid;
  toEngine_ = child.toChild;
  fromEngine_ = child.fromChild;
}

EnginePipe::~EnginePipe() {
  if (toEngine_ >= 0) close(toEngine_);
  // The call to running reaps an engine that has already ended; otherwise it is killed and waited
  // for, so no zombie stays behind.
  if (pid_ > 0 && running()) {
    kill();
    waitEnd(Clock::now());
  }
  if (fromEngine_ >= 0) close(fromEngine_);
}

bool writeAll(int fd, const std::string& text) {
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // A write may take part of the text or be interrupted by a signal; `done` keeps the place to
    // go on from.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool EnginePipe::send(const std::string& line) { return writeAll(toEngine_, line + "\n"); }

EnginePipe::Read EnginePipe::readLine(std::string& line, Clock::time_point deadline) {
  for (;;) {
    // Buffered text is served before the deadline is looked at. If one read brings "OK\n7,7\n",
    // this call returns OK and the next returns 7,7 without touching the pipe.
    const size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return Read::Line;
    }
    if (outputClosed_ || fromEngine_ < 0) {
      // A last line without its newline still counts.
      if (pending_.empty()) return Read::Closed;
      line.swap(pending_);
      pending_.clear();
      return Read::Line;
    }
    pollfd fd{fromEngine_, POLLIN, 0};
    const int ready = poll(&fd, 1, msUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 || (ready < 0)) {
      // poll can return 0 slightly before the deadline because of the rounding in msUntil, so the
      // clock decides.
      if (Clock::now() >= deadline) return Read::Timeout;
      continue;
    }
    char buffer[READ_CHUNK];
    const ssize_t n = read(fromEngine_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The loop goes round once more, so that text still in pending_ is handed out before Closed.
      outputClosed_ = true;
      continue;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

void EnginePipe::kill() {
  // After the process is reaped its pid may belong to another process, so nothing is signalled
  // then.
  if (pid_ <= 0 || !ending_.empty()) return;
  killed_ = true;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
}

void EnginePipe::noteStatus(int status) {
  // Our own kill is tested first, so that its SIGKILL is not counted as a crash.
  if (killed_) {
    ending_ = "killed";
  } else if (WIFEXITED(status)) {
    ending_ = "exit " + std::to_string(WEXITSTATUS(status));
    crashed_ = WEXITSTATUS(status) != 0;
  } else if (WIFSIGNALED(status)) {
    ending_ = "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
              ")";
    crashed_ = true;
  } else {
    ending_ = "ended";
  }
}

bool EnginePipe::running() {
  if (pid_ <= 0 || !ending_.empty()) return false;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  // Each way of ending leaves text in ending_, which keeps waitpid from being called again for
  // this pid.
  if (done == pid_) noteStatus(status);
  else ending_ = "lost";
  return false;
}

std::string EnginePipe::waitEnd(Clock::time_point deadline) {
  if (pid_ <= 0) return ending_;
  while (running()) {
    if (Clock::now() >= deadline) {
      kill();
      int status = 0;
      // SIGKILL cannot be caught or ignored, so this wait may block without a deadline of its own.
      if (waitpid(pid_, &status, 0) == pid_) noteStatus(status);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(REAP_POLL_MS));
  }
  return ending_;
}

}  // namespace arena
