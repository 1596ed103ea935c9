// Velmora as a SysOp tries it: the built program on a terminal (a detached
// tmux pane, bounded by timeout(1) so that a broken program fails instead of
// hanging the test), in a directory with a new configuration and a tune.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/ConfigRecord.h"
#include "platform/testing/TempDirectory.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/RequireTool.h"
#include "tests/support/ShellOutput.h"
#include "tests/support/TmuxPane.h"
#include "tests/support/WaitUntil.h"

namespace {

struct PaneRun {
  bool finished = false;
  std::string pane;
};

// Runs the door with `args` in `dir` and returns the pane as the SysOp sees it
// afterwards. A door that shows `ready` (the chat's frame) gets `end_keys`
// (the chat's ESC) from the SysOp's keyboard.
PaneRun RunInPane(const std::string& build, const std::string& dir, const std::string& args,
                  const std::string& ready = "", const std::string& end_keys = "") {
  vel::platform::testing::TmuxPane pane(build + "/door/Velmora " + args + "; echo rc=$?", {.dir = dir});
  PaneRun run;
  if (!ready.empty() && pane.WaitFor(ready)) pane.Keys(end_keys);
  run.finished = pane.WaitForExit(20'000).has_value();
  run.pane = pane.Text();
  return run;
}

class VelmoraUnderTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("VELMORA_BUILD_DIR");
    if (dir == nullptr) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
    VELMORA_REQUIRE_TOOL("tmux");
    build_ = dir;
  }
  std::string build_;
};

TEST_F(VelmoraUnderTmux, LocalRunShowsTheStartUpAndWritesTheLog) {
  const vel::door::testing::DoorDirectory dir(vel::DefaultConfigRecord());
  // A forced chat, so that no page waits for the SysOp.
  const PaneRun run = RunInPane(build_, dir.path(), "/L /F", "[System Operator]", "Escape");
  ASSERT_TRUE(run.finished) << run.pane;
  SCOPED_TRACE(run.pane);
  EXPECT_NE(run.pane.find("Velmora v3.80 - SplitScreen SysOp <\u2500> User Chat Program"), std::string::npos);
  EXPECT_NE(run.pane.find("Running in Local/Test Mode"), std::string::npos);
  EXPECT_NE(run.pane.find("rc=0"), std::string::npos);
  const std::string text = dir.Read("VELMORA.LOG");
  EXPECT_NE(text.find(" Velmora v3.80 Executed - Node 1\r\n"), std::string::npos);
  EXPECT_NE(text.find(" VEL- Remote User exited Velmora\r\n"), std::string::npos);
}

// A door started with no locale at all (a BBS service's environment) still
// draws its frames and status bar: in UTF-8 on tmux, which takes nothing
// else, and in the terminal's line-drawing set when told that the terminal
// takes no UTF-8 (tmux keeps those cells in its line-drawing set, SO).
TEST_F(VelmoraUnderTmux, TheChatScreenHasItsFramesWithoutALocale) {
  struct Case {
    const char* env;
    const char* frame;
    const char* status_bar;
    bool line_drawing_set;
  };
  const Case cases[] = {
      {"", "\u2550\u2550[System Operator]\u2550\u2550", "\u2502F1 Help\u2502Normal\u2502Node1", false},
      {"VELMORA_UTF8=0", "lqqq", "xF1 HelpxNormalxNode1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    const vel::door::testing::DoorDirectory dir(vel::DefaultConfigRecord());
    vel::platform::testing::TmuxPane pane(
        "env -u LANG -u LC_ALL -u LC_CTYPE " + std::string(c.env) + " " + build_ + "/door/Velmora /L /F",
        {.dir = dir.path(), .env = {{"VELMORA_SOUND", "none"}}});
    ASSERT_TRUE(pane.WaitFor("[System Operator]")) << pane.Text();
    ASSERT_TRUE(pane.WaitFor("F1 Help")) << pane.Text();
    const std::string screen = pane.Text();
    EXPECT_NE(screen.find(c.frame), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.status_bar), std::string::npos) << screen;
    EXPECT_EQ(pane.TextWithColours().find("\x0elqqq") != std::string::npos, c.line_drawing_set);
    pane.Keys("Escape");
    EXPECT_EQ(pane.WaitForExit(), 0);
  }
}

// A door that pages: a page long enough for any test, allowed at every hour.
vel::ConfigRecord LongPageConfig() {
  vel::ConfigRecord config = vel::DefaultConfigRecord();
  vel::door::testing::AllowPagingAllWeek(config);
  config.pageDuration = 120;
  return config;
}

// Where a case's door is once it has started: in the chat (/F) or in a page
// that plays its tune, during which the door only pauses and looks for keys
// without waiting; and how it gets from there to the chat, which ESC ends.
struct DoorPlace {
  const char* what;
  const char* args;
  const char* reason;   // typed at the page's question, when there is one
  const char* shown;    // what the door shows there
  const char* top;      // part of the door's second row there
  const char* to_chat;  // the keys from there to the chat
};
constexpr DoorPlace kPlaces[] = {
    {"in the chat", "/L /F", "", "[System Operator]", "[System Operator]", ""},
    {"while the page plays", "/L", "I would like a word", "Paging The SysOp", "\u250c\u2500\u2500", "c"},
};

void ReachPlace(vel::platform::testing::TmuxPane& pane, const DoorPlace& place) {
  if (*place.reason != '\0') {
    ASSERT_TRUE(pane.WaitFor("Why Would You Like To Chat")) << pane.Text();
    pane.Type(place.reason);
    pane.Keys("Enter");
  }
  ASSERT_TRUE(pane.WaitFor(place.shown)) << pane.Text();
  ASSERT_TRUE(pane.WaitFor("F1 Help")) << pane.Text();
}

void EndFromPlace(vel::platform::testing::TmuxPane& pane, const DoorPlace& place) {
  if (*place.to_chat != '\0') {
    pane.Type(place.to_chat);
    ASSERT_TRUE(pane.WaitFor("[System Operator]")) << pane.Text();
  }
  pane.Keys("Escape");
}

// The default terminal of most terminal programs (and of tmux) has 24 rows:
// the door gives up its title row and keeps the status bar; a smaller one
// says on its first line what is not shown; a resize is followed at once,
// also while a page plays.
TEST_F(VelmoraUnderTmux, AShortTerminalKeepsTheStatusBar) {
  for (const DoorPlace& place : kPlaces) {
    SCOPED_TRACE(place.what);
    const vel::door::testing::DoorDirectory dir(LongPageConfig());
    vel::platform::testing::TmuxPane pane(
        build_ + "/door/Velmora " + place.args,
        {.rows = 24, .dir = dir.path(), .env = {{"VELMORA_SOUND", "none"}}});
    auto row = [&pane](int n) {
      const std::string text = pane.Text();
      std::size_t from = 0;
      for (int i = 1; i < n && from != std::string::npos; ++i) from = text.find('\n', from) + 1;
      return text.substr(from, text.find('\n', from) - from);
    };
    ReachPlace(pane, place);
    EXPECT_NE(row(24).find("Remote User"), std::string::npos) << pane.Text();
    EXPECT_NE(row(1).find(place.top), std::string::npos) << pane.Text();

    vel::platform::testing::ShellOutput(pane.Tmux("resize-window -t t -y 20"));
    ASSERT_TRUE(pane.WaitFor("80 x 25 needed: rows 1 to 6 are not shown")) << pane.Text();
    EXPECT_NE(row(20).find("F1 Help"), std::string::npos) << pane.Text();

    vel::platform::testing::ShellOutput(pane.Tmux("resize-window -t t -y 25"));
    ASSERT_TRUE(pane.WaitUntilGone("80 x 25 needed")) << pane.Text();
    EXPECT_NE(row(2).find(place.top), std::string::npos) << pane.Text();
    EXPECT_NE(row(25).find("F1 Help"), std::string::npos) << pane.Text();
    EndFromPlace(pane, place);
    EXPECT_EQ(pane.WaitForExit(), 0);
  }
}

TEST_F(VelmoraUnderTmux, ARefusedStartLeavesItsMessageReadable) {
  const vel::platform::testing::TempDirectory dir;
  const PaneRun run = RunInPane(build_, dir.path(), "/L");
  ASSERT_TRUE(run.finished) << run.pane;
  SCOPED_TRACE(run.pane);
  EXPECT_NE(run.pane.find("VELMORA.CFG Can't Be Found"), std::string::npos);
  EXPECT_NE(run.pane.find("rc=2"), std::string::npos);
}

// The SysOp stops the door with his shell's job control (kill -TSTP, what a
// shell's suspend sends): the shell gets its screen and its line editing
// back (its "read" ends with Enter), and "fg" brings the door back drawn.
TEST_F(VelmoraUnderTmux, AStoppedDoorGivesTheShellItsTerminalAndComesBackDrawn) {
  VELMORA_REQUIRE_TOOL("bash");
  for (const DoorPlace& place : kPlaces) {
    SCOPED_TRACE(place.what);
    const vel::door::testing::DoorDirectory dir(LongPageConfig());
    vel::platform::testing::TmuxPane pane(
        std::string("bash --norc --noprofile -c 'echo $$ > shell.pid; set -m; \"$0\" ") + place.args +
            "; echo door-stopped; read line; fg; echo rc=$?' " + build_ + "/door/Velmora",
        {.dir = dir.path(), .env = {{"VELMORA_SOUND", "none"}}});
    ReachPlace(pane, place);
    // The door is the shell's one child.
    const std::string shell = std::to_string(std::atoi(dir.Read("shell.pid").c_str()));
    const pid_t door = std::atoi(
        vel::door::testing::ReadFileText("/proc/" + shell + "/task/" + shell + "/children").c_str());
    ASSERT_GT(door, 0);
    ASSERT_EQ(kill(door, SIGTSTP), 0);
    ASSERT_TRUE(pane.WaitFor("door-stopped")) << pane.Text();
    EXPECT_EQ(pane.Text().find("F1 Help"), std::string::npos) << pane.Text();

    pane.Keys("Enter");
    ASSERT_TRUE(pane.WaitFor("F1 Help")) << pane.Text();
    EXPECT_NE(pane.Text().find(place.shown), std::string::npos) << pane.Text();
    EndFromPlace(pane, place);
    ASSERT_TRUE(pane.WaitFor("rc=0")) << pane.Text();
  }
}

// On a BBS the door is not the job's first process: the BBS is, and a stop
// of the job stops it first, so that the shell may hold the terminal again
// before the door gives it back (here the stand-in for the BBS, sh, is
// stopped first and the door after it). The door still stops, and "fg"
// brings it back drawn. The shell is an interactive one, whose jobs do not
// inherit an ignored SIGTTOU.
TEST_F(VelmoraUnderTmux, ADoorStoppedAfterItsJobHasStoppedComesBackWithIt) {
  VELMORA_REQUIRE_TOOL("bash");
  const vel::door::testing::DoorDirectory dir(vel::DefaultConfigRecord());
  vel::platform::testing::TmuxPane pane(
      "bash --norc --noprofile -i -c 'echo $$ > shell.pid; sh -c \"\\\"$0\\\" /L /F; echo door-ended\" "
      "\"$0\"; "
      "read line; fg; echo rc=$?' " +
          build_ + "/door/Velmora",
      // The interactive shell keeps no history file.
      {.dir = dir.path(), .env = {{"VELMORA_SOUND", "none"}, {"HISTFILE", ""}}});
  ASSERT_TRUE(pane.WaitFor("F1 Help")) << pane.Text();
  const auto child_of = [](const std::string& pid) {
    return std::to_string(
        std::atoi(vel::door::testing::ReadFileText("/proc/" + pid + "/task/" + pid + "/children").c_str()));
  };
  // The fields of /proc/PID/stat after the program's name: the state first,
  // the process group third, the terminal's foreground group sixth.
  const auto stat_fields = [](const std::string& pid) {
    const std::string stat = vel::door::testing::ReadFileText("/proc/" + pid + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) values.push_back(value);
    return values;
  };
  const std::string shell = std::to_string(std::atoi(dir.Read("shell.pid").c_str()));
  const std::string job = child_of(shell);
  const std::string door = child_of(job);
  ASSERT_GT(std::atoi(door.c_str()), 0);
  ASSERT_EQ(kill(std::atoi(job.c_str()), SIGTSTP), 0);
  // The shell has its terminal again.
  ASSERT_TRUE(vel::platform::testing::WaitUntil([&] {
    const std::vector<std::string> f = stat_fields(shell);
    return f.size() > 5 && f[5] == f[2];
  })) << pane.Text();
  ASSERT_EQ(kill(std::atoi(door.c_str()), SIGTSTP), 0);
  ASSERT_TRUE(vel::platform::testing::WaitUntil([&] { return stat_fields(door).front() == "T"; }))
      << pane.Text();

  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("F1 Help")) << pane.Text();
  ASSERT_TRUE(pane.WaitFor("[System Operator]")) << pane.Text();
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitFor("door-ended")) << pane.Text();
}

}  // namespace
