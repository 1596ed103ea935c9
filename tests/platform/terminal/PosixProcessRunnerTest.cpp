/*
 * Starts real child programs through PosixProcessRunner and checks whether they started, which
 * exit code came back and how the terminal handover was called around them.
 */
#include "platform/PosixProcessRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vel::platform {
namespace {

// Appending to one string records order and count together, so a missing, repeated or swapped call
// changes the text.
class RecordingHandover final : public TerminalHandover {
 public:
  void Release() override { events += "release "; }
  void Reclaim() override { events += "reclaim "; }
  std::string events;
};

TEST(PosixProcessRunner, ExitCodesWorkingDirectoryAndHandover) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    ProcessResult expected;
  };
  // A death by signal n is expected as 128 + n, so signal 9 gives 137. Both sides of the directory
  // test use pwd -P, so a temporary directory reached through a symbolic link still compares
  // equal.
  const std::vector<Case> cases = {
      {"exit code", {"sh", "-c", "exit 3"}, {true, 3}},
      {"working directory", {"sh", "-c", "test \"$(pwd -P)\" = \"$(cd '" + dir + "' && pwd -P)\""}, {true, 0}},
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
  // The runner must work without a handover. An empty argv counts as not started, and an empty
  // directory does not prevent a start.
  PosixProcessRunner runner(nullptr);
  EXPECT_FALSE(runner.Run({"velmora-no-such-program"}, "").started);
  EXPECT_FALSE(runner.Run({}, "").started);
  EXPECT_FALSE(runner.Run({"true"}, "/velmora/no/such/directory").started);
  EXPECT_TRUE(runner.Run({"true"}, "").started);
}

}  // namespace
}  // namespace vel::platform
