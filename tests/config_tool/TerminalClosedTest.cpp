// VelConf, the built program, on a pseudo-terminal that closes while the
// SysOp edits a macro, where the hang-up signal goes to another process (the
// session's leader, a shell that ignores it) and VelConf sees only the end of
// its input: the run ends then, and the macro record it held is free again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "VelConfRun.h"
#include "common/MacroEntry.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/testing/TempDirectory.h"
#include "tests/support/FileContents.h"
#include "tests/support/PseudoTerminalPair.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using vel::platform::testing::OpenPseudoTerminal;

constexpr auto kPatience = std::chrono::seconds(10);

// In the forked child: leads a session on the terminal, ignores its hang-up
// and runs VelConf as a child of its own, so that VelConf is not the leader;
// ends with VelConf's exit code (128 + the signal that ended it). Never returns.
[[noreturn]] void LeadSessionRunningVelConf(const std::string& slave_name, const std::string& dir,
                                            const std::string& program) {
  setsid();
  const int slave = open(slave_name.c_str(), O_RDWR);
  if (slave < 0) _exit(120);
  const winsize size{25, 80, 0, 0};
  ioctl(slave, TIOCSWINSZ, &size);
  signal(SIGHUP, SIG_IGN);
  const pid_t velconf = fork();
  if (velconf == 0) {
    signal(SIGHUP, SIG_DFL);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
    // A test started with its standard input closed got the terminal as 0.
    if (slave > STDERR_FILENO) close(slave);
    if (chdir(dir.c_str()) != 0) _exit(121);
    setenv("TERM", "xterm", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  int status = 0;
  while (waitpid(velconf, &status, 0) < 0) {
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// Takes what the terminal shows within `ms` (what has come by then, or the
// first output after it); false once the terminal has nothing more.
bool ReadSome(int master, std::string& shown, int ms) {
  pollfd p{master, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return true;
  std::array<char, 4096> buffer{};
  const ssize_t n = read(master, buffer.data(), buffer.size());
  if (n <= 0) return false;
  shown.append(buffer.data(), static_cast<std::size_t>(n));
  return true;
}

// Reads what the terminal shows until the text appears; false at the time limit.
bool WaitForText(int master, std::string& shown, const std::string& text) {
  const auto end = Clock::now() + kPatience;
  while (shown.find(text) == std::string::npos) {
    if (Clock::now() >= end || !ReadSome(master, shown, 100)) return false;
  }
  return true;
}

// Whether another holder has the first record of Macro.Cfg locked now.
bool FirstMacroHeld(const vel::platform::FileSystem& files) {
  vel::platform::File file = files.Open(vel::kMacroFileName, vel::platform::OpenMode::kReadWrite);
  if (file.LockRegion(0, vel::kMacroRecordSize) != 0) return true;
  file.UnlockRegion(0, vel::kMacroRecordSize);
  return false;
}

TEST(TerminalClosed, VelConfEndsAndGivesBackTheRecordItHeld) {
  const char* build = std::getenv("VELMORA_BUILD_DIR");
  if (build == nullptr) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  vel::platform::testing::TempDirectory dir;
  vel::platform::MapEnvironment env;
  const vel::platform::FileSystem files(dir.path(), env, vel::platform::kNoTermination);
  const auto config = vel::WriteConfigRecord(vel::DefaultConfigRecord());
  const Bytes macros(vel::kMacroFileSize, 0);
  for (const auto& [name, bytes] : {std::pair{vel::kConfigFileName, Bytes(config.begin(), config.end())},
                                    {vel::kMacroFileName, macros}}) {
    vel::platform::File file = files.Create(name);
    file.Write(bytes);
  }

  const int master = OpenPseudoTerminal();
  ASSERT_GE(master, 0);
  const std::string slave_name = ptsname(master);
  int ended[2];
  ASSERT_EQ(pipe(ended), 0);
  const pid_t leader = fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    close(master);
    close(ended[0]);
    LeadSessionRunningVelConf(slave_name, dir.path(), std::string(build) + "/config_tool/VelConf");
  }
  close(ended[1]);

  std::string shown;
  ASSERT_TRUE(WaitForText(master, shown, "Macro Editor")) << shown;
  // File menu: Macro Editor, page 1, its first entry.
  const std::string keys = "\033[B\033[B\033[B\r";
  ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  ASSERT_TRUE(WaitForText(master, shown, "Page #5")) << shown;
  ASSERT_EQ(write(master, "\r", 1), 1);
  ASSERT_TRUE(WaitForText(master, shown, "User Keyword")) << shown;
  ASSERT_EQ(write(master, "\r", 1), 1);
  const auto end = Clock::now() + kPatience;
  while (!FirstMacroHeld(files) && Clock::now() < end) ReadSome(master, shown, 20);
  ASSERT_TRUE(FirstMacroHeld(files)) << "VelConf did not take the entry";

  close(master);
  pollfd p{ended[0], POLLIN, 0};
  const bool velconf_ended = poll(&p, 1, 10'000) > 0;
  if (!velconf_ended) kill(-leader, SIGKILL);
  int status = 0;
  waitpid(leader, &status, 0);
  close(ended[0]);
  ASSERT_TRUE(velconf_ended) << "VelConf still runs after its terminal closed";
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_FALSE(FirstMacroHeld(files));
  EXPECT_EQ(vel::platform::testing::ReadFileBytes(dir.path() + "/Macro.Cfg"), macros);
}

}  // namespace
