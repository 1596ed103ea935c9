#include "tests/support/ProgramOnClosingTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>

#include "tests/support/PseudoTerminalPair.h"

namespace vel::platform::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(10);

// In the forked child: leads a session on the terminal, ignores its hang-up
// and runs the program as a child of its own, so that the program is not the
// leader; ends with the program's exit code (128 + the signal that ended it).
// Everything it uses is made before the fork. Never returns.
[[noreturn]] void LeadSessionRunning(const char* slave_name, const char* dir, char* const* argv) {
  setsid();
  const int slave = open(slave_name, O_RDWR);
  if (slave < 0) _exit(120);
  const winsize size{25, 80, 0, 0};
  ioctl(slave, TIOCSWINSZ, &size);
  signal(SIGHUP, SIG_IGN);
  const pid_t program = fork();
  if (program == 0) {
    signal(SIGHUP, SIG_DFL);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
    // A test started with its standard input closed got the terminal as 0.
    if (slave > STDERR_FILENO) close(slave);
    if (chdir(dir) != 0) _exit(121);
    execv(argv[0], argv);
    _exit(127);
  }
  close(slave);
  int status = 0;
  while (waitpid(program, &status, 0) < 0) {
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

ProgramOnClosingTerminal::ProgramOnClosingTerminal(
    const std::string& program, const std::vector<std::string>& args, const std::string& dir,
    const std::vector<std::pair<std::string, std::string>>& env) {
  master_ = OpenPseudoTerminal();
  if (master_ < 0) return;
  const std::string slave_name = ptsname(master_);
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int ended[2];
  if (pipe(ended) != 0) return;
  leader_ = fork();
  if (leader_ == 0) {
    close(master_);
    close(ended[0]);
    setenv("TERM", "xterm", 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    LeadSessionRunning(slave_name.c_str(), dir.c_str(), argv.data());
  }
  // The session holds the pipe's other end until both its processes have ended.
  close(ended[1]);
  ended_ = ended[0];
}

ProgramOnClosingTerminal::~ProgramOnClosingTerminal() {
  if (leader_ > 0) {
    kill(-leader_, SIGKILL);
    waitpid(leader_, nullptr, 0);
  }
  for (int fd : {master_, ended_}) {
    if (fd >= 0) close(fd);
  }
}

bool ProgramOnClosingTerminal::ReadSome(int ms) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return true;
  std::array<char, 4096> buffer{};
  const ssize_t n = read(master_, buffer.data(), buffer.size());
  if (n <= 0) return false;
  shown_.append(buffer.data(), static_cast<std::size_t>(n));
  return true;
}

bool ProgramOnClosingTerminal::WaitForText(std::string_view text) {
  const auto end = Clock::now() + kPatience;
  while (shown_.find(text) == std::string::npos) {
    if (Clock::now() >= end || !ReadSome(100)) return false;
  }
  return true;
}

bool ProgramOnClosingTerminal::Type(std::string_view keys) {
  return write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

std::optional<int> ProgramOnClosingTerminal::CloseAndWaitForEnd(int ms) {
  close(master_);
  master_ = -1;
  pollfd p{ended_, POLLIN, 0};
  const bool ended = poll(&p, 1, ms) > 0;
  if (!ended) kill(-leader_, SIGKILL);
  int status = 0;
  // The leader's usage includes the program's, which it has waited for.
  rusage usage{};
  wait4(leader_, &status, 0, &usage);
  leader_ = -1;
  session_cpu_ms_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  if (!ended) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int ProgramOnClosingTerminal::program_pid() const {
  if (leader_ <= 0) return -1;
  const std::string leader = std::to_string(leader_);
  std::ifstream children("/proc/" + leader + "/task/" + leader + "/children");
  int pid = -1;
  children >> pid;
  return pid;
}

}  // namespace vel::platform::testing
