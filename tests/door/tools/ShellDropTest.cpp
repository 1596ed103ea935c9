#include <gtest/gtest.h>

#include "ToolDoor.h"
#include "door/tools/ShellDrop.h"
#include "door/tools/SysopTools.h"

namespace vel::door::testing {
namespace {

using platform::ChildConsole;
using platform::KeySource;

const KeySource kOwnTerminal{};
const KeySource kConsole{1};
const KeySource kOtherConsole{2};

// What row 25 showed each time the screen was flushed.
class StatusRowRecorder final : public platform::ScreenRenderer {
 public:
  explicit StatusRowRecorder(const platform::Screen& screen) : screen_(screen) {}
  void Flush() override { rows.push_back(screen_.RowText(25)); }
  std::vector<std::string> rows;

 private:
  const platform::Screen& screen_;
};

class ShellDropTest : public ToolDoor {
 protected:
  ShellDropTest() {
    door.config.dropToDosString = "The SysOp has gone to DOS";
    t.env().Set("SHELL", "/bin/sh");
    // With PATH set to this directory alone, the bare name "remote" in a configuration resolves to
    // the full path the tests expect as argv[0].
    t.WriteTextFile("bin/remote", "#!/bin/sh\n");
    t.env().Set("PATH", t.dir() + "/bin");
    t.caller().set_descriptor(5);
    OpenRemote();
    // The chat as it stands when ALT-J is pressed.
    t.screen().PutText(1, 3, "Hello there", 0x0F);
    t.screen().PutText(1, 25, " John Smith", 0x1B);
    // "Hello there" fills columns 1 to 11, so the cursor stands at column 12, right behind it. The
    // notice goes to the row below, which is index 3 in the rows of Text().
    t.screen().GotoXY(12, 3);
  }
};

TEST_F(ShellDropTest, TheShellRunsOnTheSysopsTerminalAndTheChatComesBack) {
  door.config.externalDosUtil = "";
  const auto before = t.screen().Text();
  const int flushes_before = t.caller().flush_count();
  int flushes_while_the_shell_runs = 0;
  t.processes().Script({true, 0},
                       [&](const auto&) { flushes_while_the_shell_runs = t.caller().flush_count(); });
  EXPECT_EQ(DropToDos(door, kOwnTerminal), 18);
  EXPECT_GT(flushes_while_the_shell_runs, flushes_before)
      << "the notice waits on the line while the shell runs";
  ASSERT_EQ(t.processes().calls().size(), 1u);
  const auto& call = t.processes().calls()[0];
  EXPECT_EQ(call.argv, std::vector<std::string>{"/bin/sh"});
  EXPECT_EQ(call.console, ChildConsole::kSysopTerminal);
  EXPECT_EQ(call.withheld_fds, std::vector<int>{5});
  EXPECT_EQ(call.announcement, "Type EXIT\x11\xC4\xD9 To Return To Velmora");
  // The caller saw the notice and nothing more; the screen is as it was,
  // with the notice below the cursor's row.
  EXPECT_EQ(WithoutAnsi(t.caller().transmitted()), "The SysOp has gone to DOS");
  auto after = t.screen().Text();
  EXPECT_EQ(after[3].substr(0, 25), "The SysOp has gone to DOS");
  after[3] = before[3];
  EXPECT_EQ(after, before);
  EXPECT_FALSE(t.screen().blink());
}

TEST_F(ShellDropTest, TheUtilityOrTheShellAsTheSysopAnswers) {
  struct Case {
    const char* name;
    std::string keys;
    ChildConsole console;
    std::vector<std::string> argv;
  };
  door.config.externalDosUtil = "remote *H *B";
  const std::vector<Case> cases = {
      {"yes: the utility for the caller",
       "xY",
       ChildConsole::kCallersLine,
       {t.dir() + "/bin/remote", "5", "2400"}},
      {"no: the shell", "n", ChildConsole::kSysopTerminal, {"/bin/sh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string question;
    t.keyboard().Type(c.keys);
    setup.keys.Before(1, [&] { question = t.screen().RowText(3); });
    const std::size_t before = t.processes().calls().size();
    EXPECT_EQ(DropToDos(door, kOwnTerminal), 18);
    EXPECT_EQ(question.substr(0, 58), "Invoke External Remote-User Drop To Dos Utility? (y/n) (> ");
    ASSERT_EQ(t.processes().calls().size(), before + 1);
    EXPECT_EQ(t.processes().calls().back().console, c.console);
    EXPECT_EQ(t.processes().calls().back().argv, c.argv);
    setup.keys.Restart();
  }
  EXPECT_EQ(t.caller().lent_count(), 1);
  EXPECT_EQ(t.caller().returned_count(), 1);
}

// The consoles that watch every node see the SysOp in his shell while it
// runs, and the chat again once he is back.
TEST_F(ShellDropTest, WatchersSeeTheShellAndThenWhatTheDoorDidBefore) {
  door.config.externalDosUtil = "";
  door.activity = platform::DoorActivity::kChatting;
  std::vector<platform::DoorActivity> while_it_runs;
  t.processes().Script({true, 0}, [&](const auto&) {
    for (const auto& status : t.consoles().activities()) while_it_runs.push_back(status.activity);
  });
  EXPECT_EQ(DropToDos(door, kOwnTerminal), 18);
  EXPECT_EQ(while_it_runs, std::vector<platform::DoorActivity>{platform::DoorActivity::kShell});
  ASSERT_EQ(t.consoles().activities().size(), 2u);
  EXPECT_EQ(t.consoles().activities()[1].activity, platform::DoorActivity::kChatting);
}

TEST_F(ShellDropTest, NoShellWithoutATerminalOfTheSysopsOwn) {
  t.processes().set_sysop_terminal(false);
  door.config.externalDosUtil = "remote";
  const auto before = t.screen().Text();
  EXPECT_EQ(DropToDos(door, kOwnTerminal), 0);
  EXPECT_TRUE(t.processes().calls().empty());
  EXPECT_EQ(t.caller().transmitted(), "");
  EXPECT_EQ(t.screen().Text(), before);
  // The note stood on the status bar for a moment.
  EXPECT_GE(t.clock().MonotonicMs(), 2000);
}

TEST_F(ShellDropTest, PressedAtAConsoleTheShellRunsThereWithOrWithoutATerminalOfTheDoors) {
  t.processes().set_sysop_terminal(false);
  t.consoles().AcceptPrograms(kConsole, platform::ProcessResult{true, 0});
  door.config.externalDosUtil = "";
  const auto before = t.screen().Text();
  EXPECT_EQ(DropToDos(door, kConsole), 18);
  EXPECT_TRUE(t.processes().calls().empty()) << "nothing on a terminal the door does not have";
  ASSERT_EQ(t.consoles().programs().size(), 1u);
  EXPECT_EQ(t.consoles().programs()[0].console, kConsole);
  const auto& program = t.consoles().programs()[0].program;
  EXPECT_EQ(program.argv, std::vector<std::string>{"/bin/sh"});
  EXPECT_EQ(program.withheld_fds, std::vector<int>{5});
  EXPECT_EQ(program.announcement, "Type EXIT\x11\xC4\xD9 To Return To Velmora");
  EXPECT_EQ(program.working_dir, t.dir());
  EXPECT_EQ(WithoutAnsi(t.caller().transmitted()), "The SysOp has gone to DOS");
  auto after = t.screen().Text();
  after[3] = before[3];
  EXPECT_EQ(after, before);

  // A door with a terminal of its own: still the console, where ALT-J was pressed.
  t.processes().set_sysop_terminal(true);
  EXPECT_EQ(DropToDos(door, kConsole), 18);
  EXPECT_EQ(t.consoles().programs().size(), 2u);
  EXPECT_TRUE(t.processes().calls().empty());

  // The remote-user utility is still the caller's, on his line.
  door.config.externalDosUtil = "remote";
  t.keyboard().TypedAt(kConsole).Type("y");
  EXPECT_EQ(DropToDos(door, kConsole), 18);
  EXPECT_EQ(t.consoles().programs().size(), 2u);
  ASSERT_EQ(t.processes().calls().size(), 1u);
  EXPECT_EQ(t.processes().calls()[0].console, ChildConsole::kCallersLine);
}

// ALT-J at a console that cannot show a program (a raw client that never
// sent its terminal's size, or one whose key waited while another console's
// shell ran) starts nothing on the door's own terminal, nothing on any other
// console, and asks nothing: a note on the SysOp's status bar, and the
// caller's screen is left alone.
TEST_F(ShellDropTest, AtAConsoleThatCannotShowOneNothingRunsAnywhere) {
  struct Case {
    const char* name;
    bool other_console_can;  // another console has sent its terminal's size
    const char* utility;
  };
  const Case cases[] = {
      {"the only console, without a terminal", false, ""},
      {"while another console can show programs", true, ""},
      {"with the remote-user utility installed", true, "remote"},
  };
  StatusRowRecorder status(t.screen());
  t.screen().AddRenderer(status);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.other_console_can) t.consoles().AcceptPrograms(kConsole, platform::ProcessResult{true, 0});
    door.config.externalDosUtil = c.utility;
    t.keyboard().TypedAt(kOtherConsole).Type("y");
    const auto before = t.screen().Text();
    status.rows.clear();
    EXPECT_EQ(DropToDos(door, kOtherConsole), 0);
    EXPECT_TRUE(t.processes().calls().empty()) << "nothing on the door's own terminal";
    EXPECT_TRUE(t.consoles().programs().empty()) << "nothing on any console";
    EXPECT_EQ(t.caller().transmitted(), "");
    EXPECT_EQ(t.screen().Text(), before);
    EXPECT_EQ(t.keyboard().pending(), 1u) << "no question was asked";
    ASSERT_FALSE(status.rows.empty());
    EXPECT_EQ(status.rows.front().rfind(
                  " ALT-J: no shell here - this console has not told the door its terminal size  ", 0),
              0u)
        << status.rows.front();
    t.keyboard().ReadKey();
  }
  t.screen().RemoveRenderer(status);
}

// The utility's question belongs to the terminal ALT-J was pressed at: keys
// typed anywhere else meanwhile are no answer.
TEST_F(ShellDropTest, TheQuestionIsAnsweredOnlyWhereAltJWasPressed) {
  struct Case {
    const char* name;
    KeySource pressed_at;
    std::vector<std::pair<KeySource, std::string>> typed;
    bool utility;  // else the shell
  };
  const std::vector<Case> cases = {
      {"at a console: the door's terminal and another console say yes, it says no",
       kConsole,
       {{kOwnTerminal, "y"}, {kOtherConsole, "y"}, {kConsole, "n"}},
       false},
      {"at a console: the door's terminal says no, it says yes",
       kConsole,
       {{kOwnTerminal, "n"}, {kConsole, "y"}},
       true},
      {"at the door's terminal: a console says no, it says yes",
       kOwnTerminal,
       {{kConsole, "n"}, {kOwnTerminal, "Y"}},
       true},
  };
  door.config.externalDosUtil = "remote";
  t.consoles().AcceptPrograms(kConsole, platform::ProcessResult{true, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [at, keys] : c.typed) t.keyboard().TypedAt(at).Type(keys);
    const std::size_t processes_before = t.processes().calls().size();
    const std::size_t consoles_before = t.consoles().programs().size();
    EXPECT_EQ(DropToDos(door, c.pressed_at), 18);
    EXPECT_EQ(t.keyboard().pending(), 0u);
    if (c.utility) {
      ASSERT_EQ(t.processes().calls().size(), processes_before + 1);
      EXPECT_EQ(t.processes().calls().back().console, ChildConsole::kCallersLine);
      EXPECT_EQ(t.consoles().programs().size(), consoles_before);
    } else {
      EXPECT_EQ(t.processes().calls().size(), processes_before);
      ASSERT_EQ(t.consoles().programs().size(), consoles_before + 1);
      EXPECT_EQ(t.consoles().programs().back().console, c.pressed_at);
    }
  }
}

}  // namespace
}  // namespace vel::door::testing
