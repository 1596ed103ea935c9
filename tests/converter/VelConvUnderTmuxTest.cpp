// VelConv as a SysOp runs it: the built program in a directory that holds a
// 3.60 Velmora.Cfg, on a terminal (a detached tmux pane, bounded by
// timeout(1) so that a broken program fails instead of hanging the test), and
// with its output going into a pipe.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/TempDirectory.h"
#include "tests/support/FileContents.h"
#include "tests/support/RequireTool.h"
#include "tests/support/ShellOutput.h"
#include "tests/support/TmuxPane.h"

namespace {

using vel::platform::testing::ReadFileText;
using vel::platform::testing::ShellOutput;

void Write360File(const std::string& dir) {
  std::vector<char> old(1900, 0);
  old[80] = 26;
  old[145] = 7;
  std::string("Old BBS").copy(&old[146], 7);
  std::ofstream(dir + "/Velmora.Cfg", std::ios::binary).write(old.data(), static_cast<long>(old.size()));
}

TEST(VelConvUnderTmux, ConvertsThe360FileInTheCurrentDirectory) {
  const char* build = std::getenv("VELMORA_BUILD_DIR");
  if (build == nullptr) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  VELMORA_REQUIRE_TOOL("tmux");

  vel::platform::testing::TempDirectory dir;
  Write360File(dir.path());

  const std::string velconv = std::string(build) + "/converter/VelConv";
  vel::platform::testing::TmuxPane pane(velconv + "; echo rc=$?; " + velconv + " </dev/null",
                                        {.dir = dir.path()});
  const bool finished = pane.WaitForExit(20'000).has_value();
  const std::string pane_text = pane.Text();

  ASSERT_TRUE(finished) << pane_text;
  SCOPED_TRACE(pane_text);
  EXPECT_NE(pane_text.find("Velmora v3.60 To v3.80 Configuration Converter"), std::string::npos);
  EXPECT_NE(pane_text.find("Velmora.Cfg (v3.80) Successfully Created .."), std::string::npos);
  EXPECT_NE(pane_text.find("rc=0"), std::string::npos);
  // Run again with its input redirected, it still reports on the terminal.
  EXPECT_NE(pane_text.find("Version Converter Need Not Be Run, Velmora.Cfg Is In v3.80 Format"),
            std::string::npos);
  const std::string converted = ReadFileText(dir.path() + "/Velmora.Cfg");
  ASSERT_EQ(converted.size(), 2625u);
  EXPECT_EQ(converted.substr(146, 7), "Old BBS");
}

// Piped into a log or a pager, the run reports as plain lines on standard output.
TEST(VelConvWithoutTerminal, ReportsEveryStepOnStandardOutput) {
  const char* build = std::getenv("VELMORA_BUILD_DIR");
  if (build == nullptr) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";

  vel::platform::testing::TempDirectory dir;
  Write360File(dir.path());
  const std::string run = "cd '" + dir.path() + "' && timeout 20 " + build + "/converter/VelConv </dev/null";
  const std::string first = ShellOutput(run + "; echo rc=$?");
  EXPECT_EQ(first,
            "\n"
            "Velmora v3.60 To v3.80 Configuration Converter\n"
            "\n"
            "Beginning Conversion .. \n"
            "Opening Velmora.Cfg (v3.60) ..\n"
            "Internal Data Converted ..\n"
            "Creating Velmora.Cfg (v3.80) ..\n"
            "Writing Velmora.Cfg (v3.80) ..\n"
            "Velmora.Cfg (v3.80) Successfully Created ..\n"
            "Process Complete - Thank you for choosing Velmora!\n"
            "\n"
            "Be sure to look over the configuration to be sure everything has been\n"
            "correctly converted. Also,  you may wish to run Velmora in a local test\n"
            "mode.\n"
            "\n"
            "rc=0\n");
  EXPECT_EQ(ReadFileText(dir.path() + "/Velmora.Cfg").size(), 2625u);
  const std::string second = ShellOutput(run);
  EXPECT_NE(second.find("Version Converter Need Not Be Run, Velmora.Cfg Is In v3.80 Format\n"),
            std::string::npos)
      << second;
}

}  // namespace
