// The real host on a real terminal: terminal_demo runs in a detached tmux
// pane, and the pane's contents (text and colours) are read back. Every wait
// is on a tmux channel the program or the pane's shell signals, bounded by
// timeout(1) so that a broken program fails the test instead of hanging it.

#include <gtest/gtest.h>

#include "tests/support/FileContents.h"
#include "tests/support/RequireTool.h"
#include "tests/support/ShellOutput.h"
#include "tests/support/TmuxPane.h"

#include <cstdlib>
#include <random>
#include <string>

namespace {

using vel::platform::testing::ReadFileText;
using vel::platform::testing::ShellOutput;

class TerminalUnderTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VELMORA_BUILD_DIR");
    if (build == nullptr) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
    demo_ = std::string(build) + "/tests/platform/terminal_demo";
    VELMORA_REQUIRE_TOOL("tmux");
    socket_ = "velmora-terminal-" + std::to_string(std::random_device{}());
    files_ = testing::TempDir() + socket_;
  }

  void TearDown() override {
    if (!socket_.empty()) {
      ShellOutput(Tmux("kill-server") + " 2>/dev/null");
      std::remove((files_ + ".before").c_str());
      std::remove((files_ + ".after").c_str());
    }
  }

  std::string Tmux(const std::string& args) const { return "tmux -L " + socket_ + " -f /dev/null " + args; }

  // Starts the pane: it waits for "go" (so the options below apply), runs
  // the demo between two readings of the terminal's modes, prints its exit
  // code and signals "done".
  void Start(const std::string& demo_args, const std::string& env = "") {
    const std::string script = "tmux wait-for go; stty -g > " + files_ + ".before; env LANG=C.UTF-8 " + env + " " +
                               demo_ + " " +
                               demo_args + "; echo rc=\\$?; stty -g > " + files_ +
                               ".after; tmux wait-for -S done; tmux wait-for never";
    ShellOutput(Tmux("new-session -d -x 80 -y 25 -s t \"" + script + "\""));
    ShellOutput(Tmux("set-option -g default-terminal screen-256color"));
    // Without the alternate screen the pane keeps the full screen while the
    // notifying child runs, so a snapshot taken then shows it.
    ShellOutput(Tmux("set-option -g alternate-screen off"));
    ShellOutput(Tmux("wait-for -S go"));
  }

  bool WaitFor(const std::string& channel) {
    return std::system(("timeout 20 " + Tmux("wait-for " + channel)).c_str()) == 0;
  }

  std::string Pane() { return ShellOutput(Tmux("capture-pane -p -e -t t")); }
  std::string Snapshot() { return ShellOutput(Tmux("show-buffer -b snap")); }
  bool ModesRestored() { return ReadFileText(files_ + ".before") == ReadFileText(files_ + ".after"); }

  static constexpr const char* kNotify = "full -- sh -c 'tmux capture-pane -e -b snap; tmux wait-for -S snap'";

  std::string demo_;
  std::string socket_;
  std::string files_;
};

TEST_F(TerminalUnderTmux, ConsoleOutputStaysReadableAfterTheProgramEnds) {
  Start("console");
  ASSERT_TRUE(WaitFor("done"));
  const std::string pane = Pane();
  SCOPED_TRACE(pane);
  EXPECT_NE(pane.find("\x1b[93m\x1b[40mYellow words\x1b[37m and grey ones"), std::string::npos);
  EXPECT_NE(pane.find("\x1b[96m\xc2\xb7 Cyan with a middle dot \xc2\xb7"), std::string::npos);
  EXPECT_NE(pane.find("rc=3"), std::string::npos);
  EXPECT_TRUE(ModesRestored());
  EXPECT_EQ(ShellOutput(Tmux("display-message -p -t t '#{cursor_flag}'")), "1\n");
}

TEST_F(TerminalUnderTmux, ADumbTerminalGetsTheConsoleTextWithoutEscapeCodes) {
  Start("console", "TERM=dumb");
  ASSERT_TRUE(WaitFor("done"));
  const std::string pane = Pane();
  SCOPED_TRACE(pane);
  EXPECT_NE(pane.find("Yellow words and grey ones\n\xc2\xb7 Cyan with a middle dot \xc2\xb7"), std::string::npos);
  EXPECT_EQ(pane.find("\x1b["), std::string::npos);
  EXPECT_NE(pane.find("rc=3"), std::string::npos);
}

TEST_F(TerminalUnderTmux, FullScreenShowsGlyphsColoursAndKeys) {
  Start(kNotify);
  ASSERT_TRUE(WaitFor("snap"));
  const std::string drawn = Snapshot();
  {
    SCOPED_TRACE(drawn);
    // Yellow (14) and light green (10) in the VGA shades of the 256 colours.
    EXPECT_NE(drawn.find("\x1b[38;5;227m\x1b[48;5;16m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x90\xe2\x95\x97 boxes"),
              std::string::npos);
    EXPECT_NE(drawn.find("\x1b[38;5;83m\xe2\x98\xba\xe2\x98\xbb\xe2\x96\xa0\xe2\x94\x82\xe2\x8c\x82 glyphs"),
              std::string::npos);
    // Blink off: attribute CFh is white on a bright red background.
    EXPECT_NE(drawn.find("\x1b[38;5;231m\x1b[48;5;203mbright background"), std::string::npos);
    EXPECT_EQ(drawn.find("console line before"), std::string::npos);
  }

  ShellOutput(Tmux("send-keys -t t F1 M-h Up a Enter BSpace F10 Home M-F2 F12 C-t C-a x q"));
  ASSERT_TRUE(WaitFor("snap"));
  const std::string typed = Snapshot();
  SCOPED_TRACE(typed);
  EXPECT_NE(typed.find("keys: 0 59 0 35 0 72 97 13 8 0 68 0 71 0 105 0 105 0 45"), std::string::npos);
  // F12 toggled the software Scroll Lock and was not delivered as a key.
  EXPECT_NE(typed.find("scroll lock on"), std::string::npos);

  ASSERT_TRUE(WaitFor("done"));
  EXPECT_NE(Pane().find("rc=0"), std::string::npos);
  EXPECT_TRUE(ModesRestored());
}

TEST_F(TerminalUnderTmux, TerminationSignalEndsTheProgramWithTheTerminalRestored) {
  Start(kNotify);
  ASSERT_TRUE(WaitFor("snap"));
  std::string shell_pid = ShellOutput(Tmux("display-message -p -t t '#{pane_pid}'"));
  while (!shell_pid.empty() && shell_pid.back() == '\n') shell_pid.pop_back();
  // The pane's shell has one child now: the demo.
  const std::string demo_pid = ShellOutput("cat /proc/" + shell_pid + "/task/" + shell_pid + "/children");
  ASSERT_FALSE(demo_pid.empty());
  ASSERT_EQ(std::system(("kill -TERM " + demo_pid).c_str()), 0);
  ASSERT_TRUE(WaitFor("done"));
  EXPECT_NE(Pane().find("rc=7"), std::string::npos);
  EXPECT_TRUE(ModesRestored());
}

TEST_F(TerminalUnderTmux, ModesComeBackWhenTheProgramEndsWithoutUnwinding) {
  struct Case {
    const char* args;
    const char* exit_text;
  };
  for (const Case& c : {Case{"exit", "rc=5"}, Case{"throw", "rc=134"}}) {
    SCOPED_TRACE(c.args);
    Start(c.args);
    ASSERT_TRUE(WaitFor("done"));
    EXPECT_NE(Pane().find(c.exit_text), std::string::npos);
    EXPECT_TRUE(ModesRestored());
    // The next case gets a server of its own rather than one still shutting down.
    ShellOutput(Tmux("kill-server"));
    socket_ += "x";
  }
}

// Whatever the locale says, the boxes and glyphs show: in UTF-8 where the
// terminal takes it (tmux always does), else in the terminal's line-drawing set (SO
// and SI around it) and ASCII, never dropped. The console text before the
// session screen follows the same choice.
TEST_F(TerminalUnderTmux, FullScreenGlyphsShowInAnyLocale) {
  struct Case {
    const char* env;
    const char* boxes;
    const char* glyphs;
    const char* console_dot;
  };
  const Case cases[] = {
      {"LANG= LC_ALL= LC_CTYPE=", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x90\xe2\x95\x97 boxes",
       "\xe2\x98\xba\xe2\x98\xbb\xe2\x96\xa0\xe2\x94\x82\xe2\x8c\x82 glyphs", "\xc2\xb7 Cyan"},
      {"LANG=C LC_ALL= LC_CTYPE= VELMORA_UTF8=0", "\x0elqqk\x0f boxes", "oo\x0e""0x\x0f^ glyphs", ". Cyan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    Start(kNotify, c.env);
    ASSERT_TRUE(WaitFor("snap"));
    const std::string drawn = Snapshot();
    SCOPED_TRACE(drawn);
    EXPECT_NE(drawn.find(c.boxes), std::string::npos);
    EXPECT_NE(drawn.find(c.glyphs), std::string::npos);
    ShellOutput(Tmux("send-keys -t t q"));
    ASSERT_TRUE(WaitFor("snap"));
    ASSERT_TRUE(WaitFor("done"));
    ShellOutput(Tmux("kill-server"));
    socket_ += "x";
    Start("console", c.env);
    ASSERT_TRUE(WaitFor("done"));
    EXPECT_NE(Pane().find(c.console_dot), std::string::npos) << Pane();
    ShellOutput(Tmux("kill-server"));
    socket_ += "x";
  }
}

}  // namespace
