#include "platform/PosixProcessRunner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace vel::platform {
namespace {

// Ctrl-C typed at the child reaches the whole foreground group; while the
// child runs it is the child's key, not a reason to end the call.
class IgnoreInterruptsWhileWaiting {
 public:
  IgnoreInterruptsWhileWaiting() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_int_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~IgnoreInterruptsWhileWaiting() {
    sigaction(SIGINT, &saved_int_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  IgnoreInterruptsWhileWaiting(const IgnoreInterruptsWhileWaiting&) = delete;
  IgnoreInterruptsWhileWaiting& operator=(const IgnoreInterruptsWhileWaiting&) = delete;

 private:
  struct sigaction saved_int_ {};
  struct sigaction saved_quit_ {};
};

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
    sigset_t defaults;
    sigemptyset(&defaults);
    // The child starts with ordinary signal handling, whatever the door ignores.
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  bool ChangeDirectory(const std::string& dir) { return posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str()) == 0; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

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

ProcessResult PosixProcessRunner::Run(const std::vector<std::string>& argv, const std::string& working_dir) {
  if (argv.empty() || argv.front().empty()) return {};
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  SpawnSetup setup;
  if (!working_dir.empty() && !setup.ChangeDirectory(working_dir)) return {};

  HandedOver handed_over(terminal_);
  IgnoreInterruptsWhileWaiting ignore_interrupts;
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], setup.actions(), setup.attr(), args.data(), environ) != 0) return {};
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return ProcessResult{true, -1};
  }
  if (WIFEXITED(status)) return ProcessResult{true, WEXITSTATUS(status)};
  if (WIFSIGNALED(status)) return ProcessResult{true, 128 + WTERMSIG(status)};
  return ProcessResult{true, -1};
}

}  // namespace vel::platform
