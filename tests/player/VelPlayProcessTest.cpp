// The built VelPlay as a process: Ctrl-C (SIGINT) in the middle of a note of
// five minutes ends it at once, with the note cut short and the WAV output
// complete (bounded by timeout(1), so a player that plays on fails the
// test); and its terminal closing with no signal reaching it ends it as a
// key does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/WavFormat.h"
#include "platform/testing/TempDirectory.h"
#include "tests/support/FileContents.h"
#include "tests/support/ProgramOnClosingTerminal.h"
#include "tests/support/ShellOutput.h"

namespace {

using vel::platform::testing::ReadFileBytes;
using vel::platform::testing::ReadFileText;
using vel::platform::testing::ShellOutput;

TEST(VelPlayProcess, CtrlCCutsALongNoteShort) {
  const char* build = std::getenv("VELMORA_BUILD_DIR");
  if (build == nullptr) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";

  vel::platform::testing::TempDirectory dir;
  std::ofstream(dir.path() + "/LONG.VEL", std::ios::binary) << "TONE 440 30000\r\n";
  // The signal goes once the player has written its title, so its handlers are in place.
  std::ofstream(dir.path() + "/run.sh")
      << "cd '" << dir.path() << "' || exit 1\n"
      << "VELMORA_SOUND=wav:out.wav '" << build << "/player/VelPlay' LONG.VEL </dev/null >out.txt 2>&1 &\n"
      << "pid=$!\n"
      << "until grep -q 'For Use' out.txt 2>/dev/null; do sleep 0.02; done\n"
      << "kill -INT $pid\n"
      << "wait $pid\n"
      << "echo rc=$?\n";
  const std::string result = ShellOutput("timeout 20 sh '" + dir.path() + "/run.sh'");
  EXPECT_EQ(result, "rc=0\n");

  const std::string shown = ReadFileText(dir.path() + "/out.txt");
  EXPECT_NE(shown.find("Now Playing LONG.VEL .. "), std::string::npos) << shown;

  const std::vector<std::uint8_t> wav = ReadFileBytes(dir.path() + "/out.wav");
  const auto header = vel::platform::sound::DecodeWavHeader(wav);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->data_bytes, wav.size() - vel::platform::sound::kWavHeaderSize);
  const double seconds = header->data_bytes / 2.0 / header->sample_rate_hz;
  EXPECT_LT(seconds, 10.0) << "the note of 300 seconds played on";
}

// A tune that sounds reads the keys between its lines, one with nothing
// timed waits for them: either way the end of the terminal's input is the
// end of the run, with exit code 0 and the WAV output complete.
TEST(VelPlayProcess, ItsTerminalClosingEndsItAsAKeyWould) {
  const char* build = std::getenv("VELMORA_BUILD_DIR");
  if (build == nullptr) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  struct Case {
    const char* name;
    const char* tune;
  };
  const Case cases[] = {
      {"notes", "TONE 440 20\r\nWAIT 20\r\n"},
      {"nothing timed", "REM silence\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vel::platform::testing::TempDirectory dir;
    std::ofstream(dir.path() + "/TUNE.VEL", std::ios::binary) << c.tune;
    vel::platform::testing::ProgramOnClosingTerminal player(
        std::string(build) + "/player/VelPlay", {"TUNE.VEL"}, dir.path(), {{"VELMORA_SOUND", "wav:out.wav"}});
    ASSERT_TRUE(player.started());
    // The cursor hidden after "Now Playing": the tune plays.
    ASSERT_TRUE(player.WaitForText("\033[?25l")) << player.shown();
    const std::optional<int> code = player.CloseAndWaitForEnd(10'000);
    ASSERT_TRUE(code.has_value()) << "VelPlay plays on after its terminal closed";
    EXPECT_EQ(*code, 0);
    const std::vector<std::uint8_t> wav = ReadFileBytes(dir.path() + "/out.wav");
    const auto header = vel::platform::sound::DecodeWavHeader(wav);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->data_bytes, wav.size() - vel::platform::sound::kWavHeaderSize);
  }
}

}  // namespace
