#include "platform/PseudoTerminalChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/SpawnSetup.h"
#include "platform/SystemCalls.h"

extern char** environ;

namespace vel::platform {
namespace {

constexpr int kHangUpGraceMs = 2000;

void SetWindowSize(int fd, TerminalSize size) {
  // A terminal that does not tell its size gets the door's screen's.
  winsize ws{};
  // Each dimension falls back by itself: 50 rows with 0 columns gives 50 by 80.
  ws.ws_row = static_cast<unsigned short>(size.rows > 0 ? size.rows : 25);
  ws.ws_col = static_cast<unsigned short>(size.columns > 0 ? size.columns : 80);
  ioctl(fd, TIOCSWINSZ, &ws);
}

// The door's environment with TERM set to what the relaying terminal is.
std::vector<std::string> ChildEnvironment(const std::string& term) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The old entry is dropped so that the child finds TERM once. The comparison includes the
    // equals sign, so a name that merely begins with TERM is kept.
    if (!term.empty() && std::strncmp(*entry, "TERM=", 5) == 0) continue;
    env.emplace_back(*entry);
  }
  if (!term.empty()) env.push_back("TERM=" + term);
  return env;
}

// The result points into the given strings, so the vector must stay alive and unchanged until the
// spawn is done. The closing null ends the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// An exit with 3 gives 3, an end by SIGKILL (9) gives 137.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::unique_ptr<PseudoTerminalChild> PseudoTerminalChild::Start(const ChildProgram& program,
                                                                TerminalSize size, const std::string& term,
                                                                int& dos_error) {
  dos_error = 0;
  if (program.argv.empty() || program.argv.front().empty()) {
    dos_error = 2;
    return nullptr;
  }
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  std::array<char, 128> slave_name{};
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
      ptsname_r(master, slave_name.data(), slave_name.size()) != 0) {
    if (master >= 0) close(master);
    dos_error = 4;  // too many open files: no terminal to be had
    return nullptr;
  }
  SetWindowSize(master, size);

  // A new session whose first terminal opened is the slave: it becomes the
  // child's controlling terminal, so Ctrl-C and a hang-up reach the program.
  SpawnSetup setup(POSIX_SPAWN_SETSID);
  bool ok = setup.Open(STDIN_FILENO, slave_name.data(), O_RDWR) &&
            setup.Duplicate(STDIN_FILENO, STDOUT_FILENO) && setup.Duplicate(STDIN_FILENO, STDERR_FILENO) &&
            setup.CloseFrom(STDERR_FILENO + 1);
  if (ok && !program.working_dir.empty()) ok = setup.ChangeDirectory(program.working_dir);
  if (!ok) {
    close(master);
    dos_error = 8;
    return nullptr;
  }
  std::vector<std::string> argv = program.argv;
  std::vector<std::string> env = ChildEnvironment(term);
  auto args = Pointers(argv);
  auto envp = Pointers(env);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, args[0], setup.actions(), setup.attr(), args.data(), envp.data());
  if (error != 0) {
    close(master);
    dos_error = DosErrorOfSpawn(error);
    return nullptr;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  return std::unique_ptr<PseudoTerminalChild>(new PseudoTerminalChild(master, static_cast<int>(pid)));
}

PseudoTerminalChild::PseudoTerminalChild(int master_fd, int pid) : master_fd_(master_fd), pid_(pid) {
  // Where the kernel refuses this call exit_fd_ stays -1, and HangUp asks at intervals instead.
  const long fd = syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    exit_fd_ = static_cast<int>(fd);
    fcntl(exit_fd_, F_SETFD, FD_CLOEXEC);
  }
}

PseudoTerminalChild::~PseudoTerminalChild() {
  if (!Ended()) HangUp();
  CloseMaster();
  if (exit_fd_ >= 0) close(exit_fd_);
}

void PseudoTerminalChild::CloseMaster() {
  if (master_fd_ >= 0) close(master_fd_);
  // The -1 makes a second call harmless, as when the destructor follows HangUp, and makes Resize
  // do nothing.
  master_fd_ = -1;
}

void PseudoTerminalChild::Resize(TerminalSize size) {
  // The foreground program hears of it by SIGWINCH, as on any terminal.
  if (master_fd_ >= 0) SetWindowSize(master_fd_, size);
}

bool PseudoTerminalChild::Ended() {
  if (ended_) return true;
  int status = 0;
  const pid_t done = RetryUntilFinished([&] { return waitpid(static_cast<pid_t>(pid_), &status, WNOHANG); });
  if (done == 0) return false;
  ended_ = true;
  exit_code_ = done > 0 ? ExitCodeOf(status) : -1;
  return true;
}

void PseudoTerminalChild::HangUp() {
  if (Ended()) return;
  CloseMaster();
  kill(-static_cast<pid_t>(pid_), SIGHUP);
  kill(-static_cast<pid_t>(pid_), SIGCONT);
  if (exit_fd_ >= 0) {
    pollfd pfd{exit_fd_, POLLIN, 0};
    RetryUntilFinished([&] { return poll(&pfd, 1, kHangUpGraceMs); });
  } else {
    for (int waited = 0; waited < kHangUpGraceMs && !Ended(); waited += 50) usleep(50'000);
  }
  if (Ended()) return;
  kill(-static_cast<pid_t>(pid_), SIGKILL);
  int status = 0;
  RetryUntilFinished([&] { return waitpid(static_cast<pid_t>(pid_), &status, 0); });
  ended_ = true;
  exit_code_ = ExitCodeOf(status);
}

}  // namespace vel::platform
