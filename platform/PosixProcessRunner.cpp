#include "platform/PosixProcessRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/SpawnSetup.h"
#include "platform/SystemCalls.h"
#include "platform/console_socket/ConsoleSocket.h"

extern char** environ;

namespace vel::platform {
namespace {

// Ctrl-C typed at the child reaches the whole foreground group; while the
// child runs it is the child's key, not a reason to end the call. A stop of
// the group (the child's Ctrl-Z) stops the door with it at once, as any job.
class ChildSignalsWhileWaiting {
 public:
  ChildSignalsWhileWaiting() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_int_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
    struct sigaction stop = ignore;
    stop.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &stop, &saved_stop_);
  }
  ~ChildSignalsWhileWaiting() {
    sigaction(SIGINT, &saved_int_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
    sigaction(SIGTSTP, &saved_stop_, nullptr);
  }
  ChildSignalsWhileWaiting(const ChildSignalsWhileWaiting&) = delete;
  ChildSignalsWhileWaiting& operator=(const ChildSignalsWhileWaiting&) = delete;

 private:
  struct sigaction saved_int_ {};
  struct sigaction saved_quit_ {};
  struct sigaction saved_stop_ {};
};

// Descriptors the child must not inherit are marked close-on-exec for the
// spawn, and get their own flags back afterwards.
class Withheld {
 public:
  explicit Withheld(const std::vector<int>& fds) {
    for (int fd : fds) {
      const int flags = fcntl(fd, F_GETFD);
      // A descriptor that is not open or already has the flag is not recorded, so the destructor
      // touches only what was changed here.
      if (flags < 0 || (flags & FD_CLOEXEC) != 0) continue;
      if (fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0) saved_.emplace_back(fd, flags);
    }
  }
  ~Withheld() {
    for (const auto& [fd, flags] : saved_) fcntl(fd, F_SETFD, flags);
  }
  Withheld(const Withheld&) = delete;
  Withheld& operator=(const Withheld&) = delete;

 private:
  std::vector<std::pair<int, int>> saved_;
};

// The exit code is 0 here as well, so a caller has to look at started before trusting it.
ProcessResult NotStarted(int dos_error) { return ProcessResult{false, 0, dos_error}; }

ProcessResult Ended(int status) {
  if (WIFEXITED(status)) return ProcessResult{true, WEXITSTATUS(status)};
  if (WIFSIGNALED(status)) return ProcessResult{true, 128 + WTERMSIG(status)};
  return ProcessResult{true, -1};
}

// Without a descriptor telling of the child's end, it is asked at least this often.
constexpr int kEndCheckMs = 200;

// A descriptor that becomes readable when the child ends (Linux's pidfd);
// -1 where the kernel has none.
class EndOfChild {
 public:
  explicit EndOfChild(pid_t pid) : fd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {
    if (fd_ >= 0) fcntl(fd_, F_SETFD, FD_CLOEXEC);
  }
  ~EndOfChild() {
    if (fd_ >= 0) close(fd_);
  }
  EndOfChild(const EndOfChild&) = delete;
  EndOfChild& operator=(const EndOfChild&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The child's end, while the wait serves what it is given meanwhile.
ProcessResult WaitServing(pid_t pid, const ServedMeanwhile& meanwhile) {
  int status = 0;
  if (meanwhile.empty()) {
    if (RetryUntilFinished([&] { return waitpid(pid, &status, 0); }) < 0) return ProcessResult{true, -1};
    return Ended(status);
  }
  const EndOfChild end(pid);
  bool may_have_ended = true;
  for (;;) {
    if (may_have_ended) {
      const pid_t done = RetryUntilFinished([&] { return waitpid(pid, &status, WNOHANG); });
      if (done < 0) return ProcessResult{true, -1};
      if (done == pid) return Ended(status);
    }
    const auto ready =
        console_socket::WaitServing({{end.fd(), true, false}}, end.fd() >= 0 ? -1 : kEndCheckMs, meanwhile);
    may_have_ended = end.fd() < 0 || ready.front().in;
  }
}

// Ties Release and Reclaim to a scope, so the terminal comes back on each way out of Run; a null
// terminal makes both steps do nothing.
class HandedOver {
 public:
  explicit HandedOver(TerminalHandover* terminal) : terminal_(terminal) {
    if (terminal_ != nullptr) terminal_->Release();
  }
  ~HandedOver() {
    if (terminal_ != nullptr) terminal_->Reclaim();
  }
  HandedOver(const HandedOver&) = delete;
  HandedOver& operator=(const HandedOver&) = delete;

 private:
  TerminalHandover* terminal_;
};

}  // namespace

ProcessResult PosixProcessRunner::RunServing(const ChildProgram& program, const ServedMeanwhile& meanwhile) {
  const auto& argv = program.argv;
  if (argv.empty() || argv.front().empty()) return NotStarted(2);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  SpawnSetup setup;
  if (!program.working_dir.empty() && !setup.ChangeDirectory(program.working_dir)) return NotStarted(3);
  switch (program.console) {
    case ChildConsole::kDoor:
      break;
    case ChildConsole::kSysopTerminal:
      // Never the door's own descriptors: in a stdio door they are the caller's.
      if (terminal_ == nullptr) return NotStarted(5);
      if (!setup.Duplicate(terminal_->input_fd(), STDIN_FILENO) ||
          !setup.Duplicate(terminal_->output_fd(), STDOUT_FILENO) ||
          !setup.Duplicate(terminal_->output_fd(), STDERR_FILENO)) {
        return NotStarted(8);
      }
      break;
    case ChildConsole::kCallersLine: {
      const ChildLine& line = program.line;
      if (line.in_fd < 0 || line.out_fd < 0) return NotStarted(5);
      bool ok = true;
      for (int fd : {line.in_fd, line.out_fd}) {
        if (fd > STDERR_FILENO) ok = ok && setup.Duplicate(fd, fd);
      }
      ok = ok && setup.Duplicate(line.in_fd, STDIN_FILENO) && setup.Duplicate(line.out_fd, STDOUT_FILENO);
      if (!ok) return NotStarted(8);
      break;
    }
  }

  if (before_child_) before_child_();
  HandedOver handed_over(terminal_);
  if (terminal_ != nullptr && !program.announcement.empty()) terminal_->Announce(program.announcement);
  ChildSignalsWhileWaiting child_signals;
  pid_t pid = -1;
  int spawn_error = 0;
  {
    Withheld withheld(program.withheld_fds);
    spawn_error = posix_spawnp(&pid, args[0], setup.actions(), setup.attr(), args.data(), environ);
  }
  if (spawn_error != 0) return NotStarted(DosErrorOfSpawn(spawn_error));
  return WaitServing(pid, meanwhile);
}

std::unique_ptr<ProcessRunner> MakeStandardIoRunner() {
  return std::make_unique<PosixProcessRunner>(nullptr);
}

}  // namespace vel::platform
