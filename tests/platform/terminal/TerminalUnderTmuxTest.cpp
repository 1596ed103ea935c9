// The real host on a real terminal: terminal_demo runs in a detached tmux
// pane, and the pane's contents (text and colours) are read back. Every wait
// is bounded: for a tmux channel the program signals, or for the pane's
// command to end, so that a broken program fails the test instead of hanging it.

#include <gtest/gtest.h>

#include "platform/testing/TempDirectory.h"
#include "tests/support/FileContents.h"
#include "tests/support/RequireTool.h"
#include "tests/support/ShellOutput.h"
#include "tests/support/TmuxPane.h"

#include <signal.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using vel::platform::testing::PaneOptions;
using vel::platform::testing::ReadFileText;
using vel::platform::testing::ShellOutput;
using vel::platform::testing::ShellQuoted;
using vel::platform::testing::TmuxPane;

class TerminalUnderTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VELMORA_BUILD_DIR");
    if (build == nullptr) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
    demo_ = std::string(build) + "/tests/platform/terminal_demo";
    VELMORA_REQUIRE_TOOL("tmux");
  }

  // Starts a pane on a tmux server of its own (the last one's goes): it runs
  // the demo between two readings of the terminal's modes, keeping its pid
  // and printing its exit code.
  void Start(const std::string& demo_args, const std::string& env = "") {
    pane_.reset();
    const std::string files = ShellQuoted(files_.path());
    const std::string command = "stty -g > " + files + "/before; sh -c 'echo $$ > \"$0\"; exec \"$@\"' " +
                                files + "/pid env LANG=C.UTF-8 " + env + " " + demo_ + " " + demo_args +
                                "; echo rc=$?; stty -g > " + files + "/after";
    pane_ = std::make_unique<TmuxPane>(
        command, PaneOptions{.tmux_commands = {"set-option -g default-terminal screen-256color",
                                               // Without the alternate screen the pane keeps the full
                                               // screen while the notifying child runs, so a snapshot
                                               // taken then shows it.
                                               "set-option -g alternate-screen off"}});
  }

  bool WaitFor(const std::string& channel) { return pane_->WaitForSignal(channel); }
  bool WaitForEnd() { return pane_->WaitForExit(20'000).has_value(); }

  std::string Pane() { return pane_->TextWithColours(); }
  std::string Snapshot() { return ShellOutput(pane_->Tmux("show-buffer -b snap")); }
  std::string Tmux(const std::string& args) { return ShellOutput(pane_->Tmux(args)); }
  bool ModesRestored() {
    return ReadFileText(files_.path() + "/before") == ReadFileText(files_.path() + "/after");
  }

  static constexpr const char* kNotify =
      "full -- sh -c 'tmux capture-pane -e -b snap; tmux wait-for -S snap'";

  std::string demo_;
  vel::platform::testing::TempDirectory files_;
  std::unique_ptr<TmuxPane> pane_;
};

TEST_F(TerminalUnderTmux, ConsoleOutputStaysReadableAfterTheProgramEnds) {
  Start("console");
  ASSERT_TRUE(WaitForEnd());
  const std::string pane = Pane();
  SCOPED_TRACE(pane);
  EXPECT_NE(pane.find("\x1b[93m\x1b[40mYellow words\x1b[37m and grey ones"), std::string::npos);
  EXPECT_NE(pane.find("\x1b[96m\xc2\xb7 Cyan with a middle dot \xc2\xb7"), std::string::npos);
  EXPECT_NE(pane.find("rc=3"), std::string::npos);
  EXPECT_TRUE(ModesRestored());
  EXPECT_EQ(Tmux("display-message -p -t t '#{cursor_flag}'"), "1\n");
}

TEST_F(TerminalUnderTmux, ADumbTerminalGetsTheConsoleTextWithoutEscapeCodes) {
  Start("console", "TERM=dumb");
  ASSERT_TRUE(WaitForEnd());
  const std::string pane = Pane();
  SCOPED_TRACE(pane);
  EXPECT_NE(pane.find("Yellow words and grey ones\n\xc2\xb7 Cyan with a middle dot \xc2\xb7"),
            std::string::npos);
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

  pane_->Keys("F1 M-h Up a Enter BSpace F10 Home M-F2 F12 C-t C-a x q");
  ASSERT_TRUE(WaitFor("snap"));
  const std::string typed = Snapshot();
  SCOPED_TRACE(typed);
  EXPECT_NE(typed.find("keys: 0 59 0 35 0 72 97 13 8 0 68 0 71 0 105 0 105 0 45"), std::string::npos);
  // F12 toggled the software Scroll Lock and was not delivered as a key.
  EXPECT_NE(typed.find("scroll lock on"), std::string::npos);

  ASSERT_TRUE(WaitForEnd());
  EXPECT_NE(Pane().find("rc=0"), std::string::npos);
  EXPECT_TRUE(ModesRestored());
}

TEST_F(TerminalUnderTmux, TerminationSignalEndsTheProgramWithTheTerminalRestored) {
  Start(kNotify);
  ASSERT_TRUE(WaitFor("snap"));
  const std::string demo_pid = ReadFileText(files_.path() + "/pid");
  ASSERT_FALSE(demo_pid.empty());
  ASSERT_EQ(::kill(std::atoi(demo_pid.c_str()), SIGTERM), 0);
  ASSERT_TRUE(WaitForEnd());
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
    ASSERT_TRUE(WaitForEnd());
    EXPECT_NE(Pane().find(c.exit_text), std::string::npos);
    EXPECT_TRUE(ModesRestored());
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
      {"LANG=C LC_ALL= LC_CTYPE= VELMORA_UTF8=0", "\x0elqqk\x0f boxes",
       "oo\x0e"
       "0x\x0f^ glyphs",
       ". Cyan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    Start(kNotify, c.env);
    ASSERT_TRUE(WaitFor("snap"));
    const std::string drawn = Snapshot();
    SCOPED_TRACE(drawn);
    EXPECT_NE(drawn.find(c.boxes), std::string::npos);
    EXPECT_NE(drawn.find(c.glyphs), std::string::npos);
    pane_->Keys("q");
    ASSERT_TRUE(WaitFor("snap"));
    ASSERT_TRUE(WaitForEnd());
    Start("console", c.env);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_NE(Pane().find(c.console_dot), std::string::npos) << Pane();
  }
}

}  // namespace
