/*
 * Checks how ALT-J gives the SysOp a shell or starts a utility for the caller, and how the chat
 * comes back. A test sets the configuration and scripted keys, calls DropToDos, then reads from
 * the test host which program was started, on which console and with which arguments, what the
 * caller was sent and what the screen holds. A return of 18 goes with a program that was started,
 * 0 with none. The recorded calls add up over a test, so a second drop is counted on top of the
 * first.
 */
#include <gtest/gtest.h>

#include "ToolDoor.h"
#include "door/SysopTools.h"
#include "door/tools/ShellDrop.h"

namespace vel::door::testing {
namespace {

using platform::ChildConsole;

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
  // The callback takes the flush count while the scripted shell is running. A count taken after
  // DropToDos returns could not tell whether the notice went out before the shell or after it.
  t.processes().Script({true, 0}, [&](const auto&) { flushes_while_the_shell_runs = t.caller().flush_count(); });
  EXPECT_EQ(DropToDos(door), 18);
  EXPECT_GT(flushes_while_the_shell_runs, flushes_before) << "the notice waits on the line while the shell runs";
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
  // Putting the old row back leaves one comparison to cover the rest of the screen, the status bar
  // on row 25 included.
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
  // *H becomes the caller's descriptor and *B the speed, so the expected arguments are "5" and
  // "2400".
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
    // The question is gone once it is answered, so it is copied just before the first key is read.
    // In "xY" the x is no answer and the Y is.
    setup.keys.Before(1, [&] { question = t.screen().RowText(3); });
    const std::size_t before = t.processes().calls().size();
    EXPECT_EQ(DropToDos(door), 18);
    EXPECT_EQ(question.substr(0, 58), "Invoke External Remote-User Drop To Dos Utility? (y/n) (> ");
    ASSERT_EQ(t.processes().calls().size(), before + 1);
    EXPECT_EQ(t.processes().calls().back().console, c.console);
    EXPECT_EQ(t.processes().calls().back().argv, c.argv);
    // Sets the key count back to 0. Otherwise the second case's look at key 1 would not come,
    // since the first case has already read two keys.
    setup.keys.Restart();
  }
  // Both cases together lend the line once: the utility needs it, the shell does not.
  EXPECT_EQ(t.caller().lent_count(), 1);
  EXPECT_EQ(t.caller().returned_count(), 1);
}

TEST_F(ShellDropTest, NoShellWithoutATerminalOfTheSysopsOwn) {
  t.processes().set_sysop_terminal(false);
  door.config.externalDosUtil = "remote";
  const auto before = t.screen().Text();
  EXPECT_EQ(DropToDos(door), 0);
  EXPECT_TRUE(t.processes().calls().empty());
  EXPECT_EQ(t.caller().transmitted(), "");
  EXPECT_EQ(t.screen().Text(), before);
  // The note stood on the status bar for a moment.
  EXPECT_GE(t.clock().MonotonicMs(), 2000);
}

TEST_F(ShellDropTest, PressedAtAConsoleTheShellRunsThereWithOrWithoutATerminalOfTheDoors) {
  t.processes().set_sysop_terminal(false);
  // The console now takes programs and reports success with exit code 0. The door's own terminal
  // is off, so a shell that runs can have come from the console alone.
  t.consoles().AcceptPrograms(platform::ProcessResult{true, 0});
  door.config.externalDosUtil = "";
  const auto before = t.screen().Text();
  EXPECT_EQ(DropToDos(door), 18);
  EXPECT_TRUE(t.processes().calls().empty()) << "nothing on a terminal the door does not have";
  ASSERT_EQ(t.consoles().programs().size(), 1u);
  const auto& program = t.consoles().programs()[0];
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
  EXPECT_EQ(DropToDos(door), 18);
  EXPECT_EQ(t.consoles().programs().size(), 2u);
  EXPECT_TRUE(t.processes().calls().empty());

  // The remote-user utility is still the caller's, on his line.
  door.config.externalDosUtil = "remote";
  t.keyboard().Type("y");
  EXPECT_EQ(DropToDos(door), 18);
  // Still 2, the two shells from before: the utility went through the process runner to the
  // caller's line and passed the console by.
  EXPECT_EQ(t.consoles().programs().size(), 2u);
  ASSERT_EQ(t.processes().calls().size(), 1u);
  EXPECT_EQ(t.processes().calls()[0].console, ChildConsole::kCallersLine);
}

}  // namespace
}  // namespace vel::door::testing
