// The real host with a standard output that is no terminal, as a BBS or a
// shell redirection gives it: terminal_demo runs with its output in a file.

#include <gtest/gtest.h>

#include "tests/support/FileContents.h"
#include "tests/support/RequireTool.h"
#include "tests/support/ShellOutput.h"
#include "tests/support/TmuxPane.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using vel::platform::testing::ReadFileText;
using vel::platform::testing::ShellQuoted;

class PlainOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VELMORA_BUILD_DIR");
    if (build == nullptr) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
    demo_ = std::string(build) + "/tests/platform/terminal_demo";
    files_ = testing::TempDir() + "velmora-plain-" + std::to_string(std::random_device{}());
  }
  void TearDown() override {
    std::remove((files_ + ".out").c_str());
    std::remove((files_ + ".rc").c_str());
  }

  // Runs the demo without a controlling terminal (so a stdio door finds no
  // /dev/tty either), stdin from /dev/null, stdout into a file, in the C
  // locale: the text is UTF-8 whatever the locale says.
  struct Run {
    std::string out;
    std::string rc;
  };
  Run RunDemo(const std::string& env, const std::string& args) {
    const std::string command = "timeout 20 setsid -w env -u VELMORA_CONSOLE LANG=C LC_ALL=C " + env + " " +
                                ShellQuoted(demo_) + " " + args + " </dev/null >" +
                                ShellQuoted(files_ + ".out") + " 2>/dev/null; echo $? >" +
                                ShellQuoted(files_ + ".rc");
    EXPECT_EQ(std::system(command.c_str()), 0);
    return Run{ReadFileText(files_ + ".out"), ReadFileText(files_ + ".rc")};
  }

  std::string demo_;
  std::string files_;
};

TEST_F(PlainOutput, ConsoleOutputGoesToAFileAsPlainText) {
  const Run run = RunDemo("", "console");
  EXPECT_EQ(run.out, "Yellow words and grey ones\n\xc2\xb7 Cyan with a middle dot \xc2\xb7\n");
  EXPECT_EQ(run.rc, "3\n");
}

TEST_F(PlainOutput, NothingWhereStandardOutputIsNotTheConsole) {
  struct Case {
    const char* name;
    const char* env;
    const char* args;
  };
  const Case cases[] = {
      {"the caller's line (stdio door)", "", "console-stdio"},
      {"headless asked for", "VELMORA_CONSOLE=headless", "console"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Run run = RunDemo(c.env, c.args);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.rc, "3\n");
  }
}

TEST_F(PlainOutput, NothingOnASocketHandedOverAsStandardOutput) {
  // socat runs the demo with a socket pair as its standard input and output,
  // as a BBS that hands its caller's socket to every descriptor does.
  VELMORA_REQUIRE_TOOL("socat");
  const std::string command = "timeout 20 setsid -w socat -u EXEC:'env -u VELMORA_CONSOLE " + demo_ +
                              " console' STDOUT >" + ShellQuoted(files_ + ".out") + " 2>/dev/null";
  (void)std::system(command.c_str());  // socat passes the demo's exit code on
  EXPECT_EQ(ReadFileText(files_ + ".out"), "");
}

TEST_F(PlainOutput, ConsoleOutputEndsWhereTheSessionScreenBegins) {
  const Run run = RunDemo("", "exit");
  EXPECT_EQ(run.out, "console line before the session screen\n");
  EXPECT_EQ(run.rc, "5\n");
}

}  // namespace
