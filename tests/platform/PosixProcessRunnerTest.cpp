/*
 * Starts real programs, mostly small shell scripts, through PosixProcessRunner and checks what
 * they return and what they can reach. RecordingHandover notes the order in which the runner
 * releases and reclaims the terminal. SocketPair plays a terminal or a caller's line: the child
 * works on the near end, and the test reads at the far end what it wrote. The tests cover exit
 * codes, working directory, the descriptors a child gets or is denied, and the error numbers for
 * programs that cannot start.
 */
#include "platform/PosixProcessRunner.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include <filesystem>
#include <string>
#include <vector>

namespace vel::platform {
namespace {

// Appends its events to one string, so a single comparison checks both that the calls came and
// their order. The descriptors default to the test's own standard input and output.
class RecordingHandover final : public TerminalHandover {
 public:
  void Release() override { events += "release "; }
  void Reclaim() override { events += "reclaim "; }
  int input_fd() const override { return terminal_in; }
  int output_fd() const override { return terminal_out; }
  void Announce(std::string_view text) override { events += "announce " + std::string(text) + " "; }
  std::string events;
  int terminal_in = 0;
  int terminal_out = 1;
};

TEST(PosixProcessRunner, ExitCodesWorkingDirectoryAndHandover) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    ProcessResult expected;
  };
  // A death by signal is reported as 128 plus its number, so signal 9 gives 137. The directory
  // case uses pwd -P on both sides because the temporary directory may lie behind a link. The
  // SIGPIPE case works only if the child has the default action: with the signal ignored the shell
  // would carry on and exit with 0.
  const std::vector<Case> cases = {
      {"exit code", {"sh", "-c", "exit 3"}, {true, 3}},
      {"working directory",
       {"sh", "-c", "test \"$(pwd -P)\" = \"$(cd '" + dir + "' && pwd -P)\""},
       {true, 0}},
      // Arguments go to the program as they are, never through a shell.
      {"no shell between", {"test", "a;exit 5", "=", "a;exit 5"}, {true, 0}},
      {"killed by a signal", {"sh", "-c", "kill -9 $$"}, {true, 128 + 9}},
      {"default SIGPIPE in the child", {"sh", "-c", "kill -PIPE $$"}, {true, 128 + 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHandover handover;
    PosixProcessRunner runner(&handover);
    const ProcessResult result = runner.Run(c.argv, dir);
    EXPECT_EQ(result.started, c.expected.started);
    EXPECT_EQ(result.exit_code, c.expected.exit_code);
    EXPECT_EQ(handover.events, "release reclaim ");
  }
}

TEST(PosixProcessRunner, ProgramsThatCannotStart) {
  PosixProcessRunner runner(nullptr);
  EXPECT_FALSE(runner.Run({"velmora-no-such-program"}, "").started);
  // An empty argument list has no program to name and is refused like one that is missing.
  EXPECT_FALSE(runner.Run({}, "").started);
  EXPECT_FALSE(runner.Run({"true"}, "/velmora/no/such/directory").started);
  // An empty directory name is no error, so the refusals above come from the program or the
  // directory, not from this.
  EXPECT_TRUE(runner.Run({"true"}, "").started);
}

// Both ends of a socket pair, closed at the end of a test.
struct SocketPair {
  // Close-on-exec keeps both ends from slipping into a child unless the runner passes them on.
  // EXPECT is used because ASSERT returns and cannot stand in a constructor.
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds.data()), 0); }
  ~SocketPair() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  // What came out at the far end once the near end is closed.
  std::string ReadAll() {
    // The read loop ends only when no near end is open, so this one is closed first. Marking it -1
    // keeps the destructor from closing the number a second time.
    close(fds[1]);
    fds[1] = -1;
    std::string text;
    std::array<char, 256> buffer{};
    ssize_t n = 0;
    while ((n = read(fds[0], buffer.data(), buffer.size())) > 0)
      text.append(buffer.data(), static_cast<std::size_t>(n));
    return text;
  }
  std::array<int, 2> fds{-1, -1};
};

TEST(PosixProcessRunner, AProgramForTheCallerTalksOnTheLineAndKeepsItsNumber) {
  SocketPair pair;
  const int line = pair.fds[1];
  // Written before the start because Run returns only after the program has ended; the socket
  // holds the six bytes until the child reads them.
  ASSERT_EQ(write(pair.fds[0], "hello\n", 6), 6);
  RecordingHandover handover;
  PosixProcessRunner runner(&handover);
  ChildProgram program;
  // The sh after the script becomes $0 and the number becomes $1. The second echo writes to that
  // number directly, which works only if the line is open in the child under the same number as
  // here.
  program.argv = {"sh", "-c", "read word; echo \"got $word\"; echo \"on $1\" >&$1", "sh",
                  std::to_string(line)};
  program.console = ChildConsole::kCallersLine;
  program.line = {line, line};
  const ProcessResult result = runner.Run(program);
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(pair.ReadAll(), "got hello\non " + std::to_string(line) + "\n");
}

TEST(PosixProcessRunner, TheSysopsProgramGetsHisTerminalAndNeverTheWithheldLine) {
  SocketPair terminal;
  SocketPair caller;
  RecordingHandover handover;
  handover.terminal_in = terminal.fds[1];
  handover.terminal_out = terminal.fds[1];
  PosixProcessRunner runner(&handover);
  // Not close-on-exec, as a descriptor handed over by a BBS is not.
  const int line = dup(caller.fds[1]);
  ChildProgram program;
  // The program reports for itself whether the line came through: "inherited" would then appear in
  // the terminal's text, compared in full below.
  program.argv = {"sh", "-c", "echo shell; echo err >&2; if [ -e /dev/fd/$1 ]; then echo inherited; fi", "sh",
                  std::to_string(line)};
  program.console = ChildConsole::kSysopTerminal;
  program.withheld_fds = {line};
  program.announcement = "Type EXIT";
  EXPECT_EQ(runner.Run(program).exit_code, 0);
  EXPECT_EQ(terminal.ReadAll(), "shell\nerr\n");
  EXPECT_EQ(handover.events, "release announce Type EXIT reclaim ");
  // This duplicate keeps the near end open too; left open, ReadAll would wait for an end that
  // never comes.
  close(line);
  EXPECT_EQ(caller.ReadAll(), "");

  PosixProcessRunner headless(nullptr);
  // With no handover there is no terminal to give, so the same program is refused.
  EXPECT_FALSE(headless.Run(program).started);
}

TEST(PosixProcessRunner, RefusalsCarryTheirDosError) {
  PosixProcessRunner runner(nullptr);
  EXPECT_EQ(runner.Run({"velmora-no-such-program"}, "").start_error, 2);
  const std::string plain_file = std::filesystem::temp_directory_path().string() + "/velmora-not-a-program";
  {
    // fopen creates the file without execute permission, so it is found but cannot be run: DOS
    // error 5, access denied, where the missing program gave 2, file not found.
    std::FILE* f = std::fopen(plain_file.c_str(), "w");
    std::fclose(f);
  }
  EXPECT_EQ(runner.Run({plain_file}, "").start_error, 5);
  std::filesystem::remove(plain_file);
}

}  // namespace
}  // namespace vel::platform
