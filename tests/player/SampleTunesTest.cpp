#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/PageTune.h"

namespace vel {
namespace {

// Every line of a shipped tune is a note, a rest or a REM line: a typing slip
// in a tune would otherwise be skipped without a word.
TEST(SampleTunesTest, EveryLineIsANoteARestOrARemark) {
  const std::filesystem::path dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "share" / "tunes";
  for (const char* name : {"PAGE.VEL", "VIP.VEL", "CHIME.VEL", "TRILL.VEL", "SIREN.VEL", "SILENT.VEL"}) {
    SCOPED_TRACE(name);
    std::ifstream in(dir / name, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << (dir / name);
    int timed_steps = 0;
    for (std::string line; std::getline(in, line);) {
      SCOPED_TRACE(line);
      EXPECT_TRUE(line.ends_with('\r')) << "DOS line end";
      if (line.ends_with('\r')) line.pop_back();
      TuneStep step = ParseTuneLine(line);
      if (step.command == TuneCommand::kNone) {
        EXPECT_TRUE(line.starts_with("REM ")) << "a line that plays nothing";
      } else if (step.duration_cs > 0) {
        ++timed_steps;
      }
    }
    EXPECT_GT(timed_steps, 0);
  }
}

}  // namespace
}  // namespace vel
