// The built VelPlay when the tune, or the WAV file it is to play into, is a
// FIFO, a link to /dev/zero, a directory or a link that leads nowhere.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/TempDirectory.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/ProgramRun.h"

namespace vel {
namespace {

using platform::testing::ProgramRun;

TEST(NonRegularFilesProcess, VelPlayRefusesThemAtOnce) {
  const std::string velplay = platform::testing::BuiltProgram("player/VelPlay");
  if (velplay.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  for (const auto& special : platform::testing::SpecialFileKinds()) {
    SCOPED_TRACE(special.name);
    platform::testing::TempDirectory dir;
    special.make(dir.path() + "/TUNE.VEL");
    const ProgramRun run =
        platform::testing::RunProgram({velplay, {"TUNE.VEL"}, dir.path(), {{"VELMORA_SOUND", "none"}}}, 5000);
    SCOPED_TRACE(run.output + run.errors);
    ASSERT_TRUE(run.ended);
    EXPECT_LT(run.run_ms, 1000);
    EXPECT_NE(run.output.find("Usage : VelPlay.Exe [PageTune.VEL]"), std::string::npos);
    EXPECT_EQ(run.exit_code, 0);
  }
}

// A WAV file that cannot be one leaves the player silent, and playing it
// then waits for a key; SIGTERM ends it.
TEST(NonRegularFilesProcess, VelPlayIntoSomethingThatIsNoWavFilePlaysSilentlyUntilTerminated) {
  const std::string velplay = platform::testing::BuiltProgram("player/VelPlay");
  if (velplay.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  for (const auto& special : platform::testing::SpecialFileKinds()) {
    SCOPED_TRACE(special.name);
    platform::testing::TempDirectory dir;
    std::ofstream(dir.path() + "/TUNE.VEL") << "TONE 440 50\r\nWAIT 50\r\n";
    special.make(dir.path() + "/OUT.WAV");
    platform::testing::ProgramLaunch launch{
        velplay, {"TUNE.VEL"}, dir.path(), {{"VELMORA_SOUND", "wav:OUT.WAV"}}};
    // The line "Now Playing" stays open while the tune plays.
    launch.terminate_after = "For Use With";
    const ProgramRun run = platform::testing::RunProgram(launch, 5000);
    SCOPED_TRACE(run.output + run.errors);
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.terminated);
    EXPECT_LT(run.run_ms, 1000);
    EXPECT_NE(run.errors.find("cannot create OUT.WAV"), std::string::npos);
    EXPECT_NE(run.errors.find("playing without sound"), std::string::npos);
    EXPECT_EQ(run.exit_code, 0);
  }
}

// The usage text plays nothing, so it says nothing of the sound output, even
// where that output could not sound; a tune played there still says so.
TEST(NonRegularFilesProcess, VelPlaysUsageTextGivesNoSoundNote) {
  const std::string velplay = platform::testing::BuiltProgram("player/VelPlay");
  if (velplay.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string sound;
  };
  const Case cases[] = {
      {"no tune named, an unknown output", {}, "bogus"},
      {"a tune that is not there, a WAV output without a file", {"NOSUCH.VEL"}, "wav:"},
      {"no tune named, no output chosen", {}, "pcspkr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TempDirectory dir;
    const ProgramRun run =
        platform::testing::RunProgram({velplay, c.args, dir.path(), {{"VELMORA_SOUND", c.sound}}}, 5000);
    ASSERT_TRUE(run.ended);
    EXPECT_NE(run.output.find("Usage : VelPlay.Exe [PageTune.VEL]"), std::string::npos) << run.output;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exit_code, 0);
  }
}

}  // namespace
}  // namespace vel
