// The built velmora-default-config as a setup script runs it: each BBS type
// --bbs-type names lands in the two bytes the door reads it from, the rest of
// the file being the defaults, and a name it does not know, or a command line
// it cannot read, writes nothing and says why.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/ConfigRecord.h"
#include "platform/testing/TempDirectory.h"
#include "tests/support/FileContents.h"
#include "tests/support/ProgramRun.h"

namespace vel {
namespace {

using platform::testing::ProgramRun;

// Where the record keeps the drop file type and the RemoteAccess flag.
constexpr std::size_t kDropFileTypeOffset = 101;
constexpr std::size_t kRemoteAccessModeOffset = 2614;

const std::string kProgram = "tools/velmora-default-config";

ProgramRun RunDefaultConfig(const std::string& dir, std::vector<std::string> args) {
  return platform::testing::RunProgram({platform::testing::BuiltProgram(kProgram), std::move(args), dir, {}},
                                       5000);
}

TEST(DefaultConfigProcess, TheBbsTypeNamedIsStored) {
  if (platform::testing::BuiltProgram(kProgram).empty())
    GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  struct Case {
    std::vector<std::string> args;
    std::uint8_t drop_file_type;
    std::uint8_t remote_access_mode;
  };
  const Case cases[] = {
      {{"."}, 1, 0},
      {{"--bbs-type", "door32", "."}, 3, 0},
      {{".", "--bbs-type", "Door32"}, 3, 0},
      {{"--bbs-type=DOORSYS", "."}, 2, 0},
      {{"--bbs-type", "dorinfo1", "."}, 1, 0},
      {{"--bbs-type", "remoteaccess", "."}, 1, 1},
      {{"--bbs-type", "remoteaccess", "--bbs-type", "door32", "."}, 3, 0},
  };
  const auto record = WriteConfigRecord(DefaultConfigRecord());
  const std::vector<std::uint8_t> defaults(record.begin(), record.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    platform::testing::TempDirectory dir;
    const ProgramRun run = RunDefaultConfig(dir.path(), c.args);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    std::vector<std::uint8_t> stored = platform::testing::ReadFileBytes(dir.path() + "/Velmora.Cfg");
    ASSERT_EQ(stored.size(), defaults.size());
    EXPECT_EQ(stored[kDropFileTypeOffset], c.drop_file_type);
    EXPECT_EQ(stored[kRemoteAccessModeOffset], c.remote_access_mode);
    stored[kDropFileTypeOffset] = defaults[kDropFileTypeOffset];
    stored[kRemoteAccessModeOffset] = defaults[kRemoteAccessModeOffset];
    EXPECT_EQ(stored, defaults) << "more than the BBS type differs from the defaults";
  }
}

TEST(DefaultConfigProcess, AWrongCommandLineWritesNothingAndSaysWhy) {
  if (platform::testing::BuiltProgram(kProgram).empty())
    GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  const std::string kTypes = "; the types are remoteaccess, dorinfo1, doorsys, door32\n";
  const std::string kUsage = "usage: velmora-default-config [--bbs-type NAME] <directory>\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--bbs-type", "door33", "."}, "velmora-default-config: no BBS type is called \"door33\"" + kTypes},
      {{"--bbs-type=", "."}, "velmora-default-config: no BBS type is called \"\"" + kTypes},
      {{"--bbs-type", "Door32.Sys Compatible", "."},
       "velmora-default-config: no BBS type is called \"Door32.Sys Compatible\"" + kTypes},
      // A name from outside reaches the SysOp's terminal as text, never as its controls.
      {{"--bbs-type", "\033]0;owned\007", "."},
       "velmora-default-config: no BBS type is called \"\\x1B]0;owned\\x07\"" + kTypes},
      {{".", "--bbs-type"}, kUsage},
      {{"--bbstype", "door32", "."}, kUsage},
      {{"--bbs-type", "door32"}, kUsage},
      {{".", "."}, kUsage},
      {{}, kUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    platform::testing::TempDirectory dir;
    const ProgramRun run = RunDefaultConfig(dir.path(), c.args);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.errors, c.message);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(platform::testing::ReadFileBytes(dir.path() + "/Velmora.Cfg").empty());
  }
}

}  // namespace
}  // namespace vel
