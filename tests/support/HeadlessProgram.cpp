#include "tests/support/HeadlessProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tests/support/ChildCommand.h"
#include "tests/support/FileContents.h"

namespace vel::platform::testing {

namespace {

[[noreturn]] void RunChild(const HeadlessLaunch& launch, const ChildCommand& command) {
  ::setsid();
  const int input = ::open("/dev/null", O_RDONLY);
  const int output = launch.output.empty()
                         ? ::open("/dev/null", O_WRONLY)
                         : ::open(launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (input < 0 || output < 0) ::_exit(126);
  ::dup2(input, STDIN_FILENO);
  ::dup2(output, STDOUT_FILENO);
  ::dup2(output, STDERR_FILENO);
  // Only the standard descriptors and the inherited ones reach the program.
  const int highest = static_cast<int>(::sysconf(_SC_OPEN_MAX));
  for (int fd = 3; fd < highest && fd < 65536; ++fd) {
    const bool kept = std::find(launch.inherit.begin(), launch.inherit.end(), fd) != launch.inherit.end();
    if (kept) {
      ::fcntl(fd, F_SETFD, 0);
    } else {
      ::close(fd);
    }
  }
  if (!launch.dir.empty() && ::chdir(launch.dir.c_str()) != 0) ::_exit(126);
  if (launch.open_files > 0) {
    const rlimit limit{static_cast<rlim_t>(launch.open_files), static_cast<rlim_t>(launch.open_files)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
  }
  // The test's own signal settings (an ignored SIGPIPE, a blocked signal) are not the program's.
  ::signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(command.program(), command.argv(), command.envp());
  ::_exit(127);
}

// Whether a process of the group still runs. A child the program left
// behind has a new parent, which may be slow to reap it: a zombie runs no
// more and counts as gone.
bool GroupRuns(pid_t group) {
  if (::kill(-group, 0) != 0 && errno == ESRCH) return false;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadFileText(entry.path().string() + "/stat");
    // pid (name) state ppid pgrp ...
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0, pgrp = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &pgrp) == 3 && pgrp == group &&
        state != 'Z')
      return true;
  }
  return false;
}

}  // namespace

HeadlessProgram::HeadlessProgram(const HeadlessLaunch& launch) {
  const ChildCommand command(launch.program, launch.args, launch.env);
  pid_ = ::fork();
  if (pid_ == 0) RunChild(launch, command);
  // The group exists from the start, so that Stop reaches it even before the
  // child has run setsid.
  if (pid_ > 0) ::setpgid(pid_, pid_);
}

HeadlessProgram::~HeadlessProgram() { Stop(); }

std::optional<int> HeadlessProgram::WaitForExit(std::int64_t timeout_ms) {
  if (exit_code_ || pid_ <= 0) return exit_code_;
  WaitUntil(
      [&] {
        int status = 0;
        const pid_t waited = ::waitpid(pid_, &status, WNOHANG);
        if (waited == pid_) {
          exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (waited < 0) {
          exit_code_ = -1;  // not a child of this test's (never blocks, so never interrupted)
        }
        return exit_code_.has_value();
      },
      timeout_ms);
  return exit_code_;
}

void HeadlessProgram::Stop(std::int64_t bound_ms) {
  if (pid_ <= 0) return;
  // The program may have ended and left children in its group (the door
  // behind a host): the group is ended either way.
  ::kill(-pid_, SIGTERM);
  WaitForExit(bound_ms);
  const bool group_gone = WaitUntil([&] { return !GroupRuns(pid_); }, bound_ms);
  if (!group_gone) ::kill(-pid_, SIGKILL);
  if (!exit_code_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exit_code_ = 128 + SIGKILL;
  }
  pid_ = -1;
}

}  // namespace vel::platform::testing
