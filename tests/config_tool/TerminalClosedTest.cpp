// VelConf, the built program, on a pseudo-terminal that closes while the
// SysOp edits a macro, where the hang-up signal goes to another process (the
// session's leader, a shell that ignores it) and VelConf sees only the end of
// its input: the run ends then, and the macro record it held is free again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "VelConfRun.h"
#include "common/MacroEntry.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/testing/TempDirectory.h"
#include "tests/support/FileContents.h"
#include "tests/support/ProgramOnClosingTerminal.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(10);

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

  vel::platform::testing::ProgramOnClosingTerminal velconf(std::string(build) + "/config_tool/VelConf", {},
                                                           dir.path());
  ASSERT_TRUE(velconf.started());
  ASSERT_TRUE(velconf.WaitForText("Macro Editor")) << velconf.shown();
  // File menu: Macro Editor, page 1, its first entry.
  ASSERT_TRUE(velconf.Type("\033[B\033[B\033[B\r"));
  ASSERT_TRUE(velconf.WaitForText("Page #5")) << velconf.shown();
  ASSERT_TRUE(velconf.Type("\r"));
  ASSERT_TRUE(velconf.WaitForText("User Keyword")) << velconf.shown();
  ASSERT_TRUE(velconf.Type("\r"));
  const auto end = Clock::now() + kPatience;
  while (!FirstMacroHeld(files) && Clock::now() < end) velconf.ReadSome(20);
  ASSERT_TRUE(FirstMacroHeld(files)) << "VelConf did not take the entry";

  const std::optional<int> code = velconf.CloseAndWaitForEnd(10'000);
  ASSERT_TRUE(code.has_value()) << "VelConf still runs after its terminal closed";
  EXPECT_EQ(*code, 1);
  EXPECT_FALSE(FirstMacroHeld(files));
  EXPECT_EQ(vel::platform::testing::ReadFileBytes(dir.path() + "/Macro.Cfg"), macros);
}

}  // namespace
