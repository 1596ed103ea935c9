// The built door as a BBS runs it: a node directory with Velmora.Cfg and a
// DOOR32.SYS naming an inherited socket, and this test at the other end of
// the socket playing the caller.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/ConfigRecord.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/LoopbackTcp.h"
#include "tests/support/PseudoTerminalPair.h"

namespace vel::doorio::testing {
namespace {

namespace fs = std::filesystem;
using door::testing::DoorProgram;
using platform::testing::OpenPseudoTerminal;

// A door that neither ends nor talks for this long is stuck; the test then
// ends it rather than hang.
constexpr int kStuckDoorMs = 30'000;

// What the door shows on a pseudo-terminal until it closes it (or is killed
// for going quiet).
std::string ReadTerminalUntilClosed(int master, pid_t child) {
  std::string shown;
  bool escaped = false;
  std::array<char, 4096> buffer{};
  while (true) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, kStuckDoorMs) <= 0) {
      ADD_FAILURE() << "the door went quiet without ending";
      kill(child, SIGKILL);
      break;
    }
    const ssize_t n = read(master, buffer.data(), buffer.size());
    if (n <= 0) break;  // EIO once the door has closed the terminal
    shown.append(buffer.data(), static_cast<std::size_t>(n));
    // Once a chat is drawn, the caller ends it.
    if (!escaped && shown.find("CTRL") != std::string::npos) escaped = write(master, "\033", 1) == 1;
  }
  return shown;
}

// In a forked child whose descriptors are set up: runs the door as a stdio
// door (/I) in the node directory dir, with its controlling terminal as the
// SysOp's (TERM xterm), as a forced chat. Never returns.
[[noreturn]] void ExecStdioDoorOnTerminal(const std::string& dir) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  setenv("VEL", dir.c_str(), 1);
  setenv("TERM", "xterm", 1);
  unsetenv("VELMORA_CONSOLE");
  setenv("VELMORA_SOUND", "none", 1);
  const std::string program = DoorProgram();
  const std::string drop = "/D:" + dir;
  // /F: the forced chat, so that the door does not wait for a page reason.
  execl(program.c_str(), program.c_str(), "/I", "/F", drop.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

struct DoorRun {
  int exit_code = -1;
  std::string received;  // everything the caller got
};

class DoorProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigRecord config = door::testing::Door32Config();
    // The forced chat these doors start ends with the caller's ESC.
    config.allowRemoteExit = true;
    dir_.WriteConfig(config);
  }

  // Starts the door with `door_end` inherited, sends `script` as the caller
  // (or hangs up at once when it is empty), and reads until the door ends.
  DoorRun Run(int door_end, int caller_end, std::optional<std::string> script) {
    const std::string program = DoorProgram();
    const std::string dir = dir_.path();
    const pid_t child = fork();
    if (child == 0) {
      if (caller_end >= 0) close(caller_end);
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
      const int console = open((dir + "/console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(console, STDOUT_FILENO);
      dup2(console, STDERR_FILENO);
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("VEL", dir.c_str(), 1);
      setenv("VELMORA_CONSOLE", "headless", 1);
      setenv("VELMORA_SOUND", "none", 1);
      const std::string drop = "/D:" + dir;
      // A forced chat: the door's line handling without a page.
      execl(program.c_str(), program.c_str(), "/F", drop.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    DoorRun run;
    if (door_end >= 0) close(door_end);
    if (caller_end >= 0) {
      if (script) {
        send(caller_end, script->data(), script->size(), MSG_NOSIGNAL);
        ReadUntilEnd(caller_end, run.received);
      }
      close(caller_end);
    }
    int status = 0;
    waitpid(child, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
  }

  static void ReadUntilEnd(int fd, std::string& into) {
    std::array<char, 4096> buffer{};
    while (true) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, kStuckDoorMs) <= 0) {
        ADD_FAILURE() << "the door went quiet without ending";
        return;
      }
      const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
      if (n <= 0) return;
      into.append(buffer.data(), static_cast<std::size_t>(n));
    }
  }

  std::string Log() const { return dir_.Read("VELMORA.LOG"); }
  std::string Console() const { return dir_.Read("console.txt"); }

  door::testing::DoorDirectory dir_;
};

TEST_F(DoorProcessTest, ASocketDoorOpensTheLineAndEndsCleanly) {
  ASSERT_TRUE(fs::exists(DoorProgram())) << DoorProgram();
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  dir_.WriteDoor32(std::to_string(pair[0]));
  // What a telnet client sends first, then a key typed in the chat and the
  // ESC that ends it.
  const DoorRun run = Run(pair[0], pair[1],
                          std::string("\xff\xfd\x03\xff\xfb\x1f"
                                      "x\033"));
  EXPECT_EQ(run.exit_code, 0) << Console();
  EXPECT_NE(run.received.find("\033[2J\033[H"), std::string::npos);
  const std::string log = Log();
  EXPECT_NE(log.find("Velmora v3.80 Executed - Node 2"), std::string::npos) << log;
  EXPECT_NE(log.find("VEL- Ann Lee exited Velmora"), std::string::npos) << log;
}

TEST_F(DoorProcessTest, ACallerGoneBeforeTheDoorStartsNeitherKillsNorBlocksIt) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  dir_.WriteDoor32(std::to_string(pair[0]));
  close(pair[1]);
  const DoorRun run = Run(pair[0], -1, std::nullopt);
  // The chat finds the carrier gone.
  EXPECT_EQ(run.exit_code, 7) << Console();
}

TEST_F(DoorProcessTest, AHandleThatIsNoSocketIsRefusedLikeAMissingDriver) {
  dir_.WriteDoor32("0");
  const DoorRun run = Run(-1, -1, std::nullopt);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Log().find("Executed"), std::string::npos);
}

// A BBS that runs a stdio door under a pseudo-terminal makes that terminal
// the door's controlling one: it is the caller's, so the SysOp's screen must
// not be drawn there nor its keys read from it.
TEST_F(DoorProcessTest, AStdioDoorOnItsControllingTerminalKeepsTheConsoleOffTheCallersLine) {
  dir_.WriteDoor32("0");
  const int master = OpenPseudoTerminal();
  ASSERT_GE(master, 0);
  const std::string terminal = ptsname(master);
  const std::string dir = dir_.path();
  const pid_t child = fork();
  if (child == 0) {
    close(master);
    setsid();
    const int line = open(terminal.c_str(), O_RDWR);  // the session's controlling terminal
    dup2(line, STDIN_FILENO);
    dup2(line, STDOUT_FILENO);
    const int console = open((dir + "/console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(console, STDERR_FILENO);
    ExecStdioDoorOnTerminal(dir);
  }
  const std::string received = ReadTerminalUntilClosed(master, child);
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Console();
  // The caller got the chat and its closing lines, never the SysOp's own
  // console (whose status bar says "F1 Help").
  EXPECT_TRUE(received.starts_with("\033[2J\033[H")) << received;
  EXPECT_NE(received.find("eturning"), std::string::npos) << received;
  EXPECT_EQ(received.find("F1 Help"), std::string::npos) << received;
}

// A telnet caller who hangs up before the door has started: the door's
// start-up screen goes to a connection that was reset, whose send queue never
// empties. The door sees that the line has gone instead of sitting out its
// flush limit (5 s).
TEST_F(DoorProcessTest, ACallerWhoHungUpBeforeTheStartEndsTheRunWithoutTheFlushLimit) {
  const platform::testing::LoopbackTcp tcp;
  ASSERT_GE(tcp.door, 0);
  const int door = tcp.door;
  close(tcp.caller);
  dir_.WriteDoor32(std::to_string(door));
  const auto start = std::chrono::steady_clock::now();
  const DoorRun run = Run(door, -1, std::nullopt);
  const auto took = std::chrono::steady_clock::now() - start;
  // The chat finds the line gone (exit 7, its message box shown for 2.2 s).
  EXPECT_EQ(run.exit_code, 7) << Console();
  EXPECT_LT(took, std::chrono::milliseconds(4500)) << "the flush waited for a line that had gone";
}

// A /I door started with standard input or output closed: the descriptor is
// occupied before anything else is opened, so neither the door's signal pipe
// nor a file takes its place and passes for the caller's line. There is no
// line then, and the door ends as without a FOSSIL driver, its message on the
// SysOp's terminal (the controlling one, a pseudo-terminal here).
TEST_F(DoorProcessTest, AStdioDoorWithStandardInputOrOutputClosedHasNoLine) {
  dir_.WriteDoor32("0");
  for (const int closed : {STDIN_FILENO, STDOUT_FILENO}) {
    SCOPED_TRACE(closed == STDIN_FILENO ? "standard input closed" : "standard output closed");
    const int master = OpenPseudoTerminal();
    ASSERT_GE(master, 0);
    const std::string terminal = ptsname(master);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const std::string dir = dir_.path();
    const pid_t child = fork();
    if (child == 0) {
      close(master);
      setsid();
      const int sysop = open(terminal.c_str(), O_RDWR);  // becomes the controlling terminal
      dup2(sysop, 10);
      const int console = open((dir + "/console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(console, STDERR_FILENO);
      dup2(closed == STDIN_FILENO ? pipe_fds[1] : pipe_fds[0],
           closed == STDIN_FILENO ? STDOUT_FILENO : STDIN_FILENO);
      for (int fd : {sysop, console, pipe_fds[0], pipe_fds[1]}) {
        if (fd > STDERR_FILENO && fd != 10) close(fd);
      }
      close(closed);
      ExecStdioDoorOnTerminal(dir);
    }
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    const std::string shown = ReadTerminalUntilClosed(master, child);
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << Console();
    // The message is coloured by character class: its text without the colours.
    std::string text;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] != '\033') {
        text += shown[i];
        continue;
      }
      while (i < shown.size() && !std::isalpha(static_cast<unsigned char>(shown[i]))) ++i;
    }
    EXPECT_NE(text.find("Unable To Open Fossil Driver."), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace vel::doorio::testing
