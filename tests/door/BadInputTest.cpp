// Damaged and unusual input files: the start-up refuses or goes on, and never
// crashes, hangs or reads past a buffer (run under the sanitizers in CI).

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "DoorScenario.h"
#include "common/NoPageRecord.h"
#include "door/base/ExitInfoRecord.h"

namespace vel::door::testing {
namespace {

std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(generator());
  return bytes;
}

TEST(BadInput, GarbledConfigurationEndsInAnOrdinaryWay) {
  const std::set<int> ordinary = {0, 2, 3, 4, 5, 8};
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    DoorScenario s;
    auto bytes = RandomBytes(kConfigRecordSize, seed);
    if (seed % 2 == 0) std::fill(bytes.begin() + 145, bytes.begin() + 2608, 0xFF);  // every length byte 255
    // The log is the one file the door creates; it stays inside the test's directory.
    const std::string log = "GARBLED.LOG";
    bytes[887] = static_cast<std::uint8_t>(log.size());
    std::copy(log.begin(), log.end(), bytes.begin() + 888);
    s.host().WriteFile("Velmora.Cfg", bytes);
    s.WriteDorinfo();
    s.WriteExitInfo("", kExitInfoSize);
    const int code = s.Run({seed % 3 == 0 ? "/L" : "/N:2"});
    EXPECT_TRUE(ordinary.contains(code)) << code;
  }
}

TEST(BadInput, DropFileLineEndsDoNotMatter) {
  const std::vector<std::string> texts = {
      "B\r\nS\r\nO\r\nCOM2\r\n9600\r\n0\r\nANN\r\nLEE\r\nX\r\n0\r\n5\r\n7\r\n",
      "B\nS\nO\nCOM2\n9600\n0\nANN\nLEE\nX\n0\n5\n7",
      "B\rS\rO\rCOM2\r9600\r0\rANN\rLEE\rX\r0\r5\r7\r\x1A junk after the end",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    DoorScenario s;
    s.WriteConfig();
    s.host().WriteTextFile("DORINFO1.DEF", text);
    // The caller has no ANSI: the line chat empties the keyboard as it
    // starts, so the SysOp's ESC comes after that.
    s.host().keyboard().Pause(2000).Key(27);
    EXPECT_EQ(s.Run({"/F"}), 0);
    const auto lines = UnstampedLogLines(s.Log());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], "> stamp Vel\xFE Forced chat initiated by SysOp with Ann Lee");
    EXPECT_EQ(lines[6], "> stamp VEL- Ann Lee exited Velmora");
  }
}

TEST(BadInput, GarbageDropAndControlFiles) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    for (const std::uint8_t type : {1, 2, 3}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " type " << int(type));
      DoorScenario s;
      s.config.dropFileType = type;
      s.config.remoteAccessMode = seed % 2 == 0;
      s.WriteConfig();
      const auto junk = RandomBytes(100 + seed * 150, seed);
      for (const char* name :
           {"DORINFO1.DEF", "DOOR.SYS", "DOOR32.SYS", "PAGESTAT.RA", "VIP.CTL", "RANDOM.CFG"}) {
        s.host().WriteFile(name, junk);
      }
      s.host().WriteFile("EXITINFO.BBS", RandomBytes(kExitInfoSize + seed, seed + 100));
      s.host().WriteFile("NoPage.Cfg", RandomBytes(kNoPageFileSize, seed + 200));
      s.host().keyboard().Key(27);
      EXPECT_EQ(s.Run({"/F"}), 0);
      const auto lines = UnstampedLogLines(s.Log());
      ASSERT_FALSE(lines.empty());
      EXPECT_TRUE(lines.back().starts_with("> stamp VEL- ")) << lines.back();
    }
  }
}

}  // namespace
}  // namespace vel::door::testing
