/*
 * Checks how a configured command line becomes a child process: split into words, codes replaced,
 * program looked up, then started for the caller or for the SysOp. The fixture lays out small
 * program files and an environment, and the host's process runner records each start instead of
 * running it. The tests compare the return value with the recorded arguments, console and
 * descriptors, and count how often the caller's line was lent.
 */
#include <gtest/gtest.h>

#include "ToolDoor.h"
#include "door/tools/ExternalPrograms.h"

namespace vel::door::testing {
namespace {

using platform::ChildConsole;
using platform::ProcessResult;

// A DOS line is cut just after its .EXE or .COM, in either case, so C:\MY UTILS\x.exe stays one
// word. Other lines are split at blanks, and a run of blanks yields no empty words.
TEST(SplitCommandLine, Table) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"C:\\UTIL\\EDIT.EXE *N MSG.TXT", {"C:\\UTIL\\EDIT.EXE", "*N", "MSG.TXT"}},
      // The program of a DOS line may hold blanks; its parameters are words.
      {"  C:\\MY UTILS\\x.exe  a   b ", {"C:\\MY UTILS\\x.exe", "a", "b"}},
      // ".COM" anywhere decides, even behind an ".EXE".
      {"RUN.EXE ME.COM now", {"RUN.EXE ME.COM", "now"}},
      {"C:\\DOORS\\TOOL.EXE", {"C:\\DOORS\\TOOL.EXE"}},
      {"sz -b *B", {"sz", "-b", "*B"}},
      {"  /usr/bin/rz   --zmodem ", {"/usr/bin/rz", "--zmodem"}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitCommandLine(c.line), c.words);
  }
}

class RunExternalTest : public ToolDoor {
 protected:
  RunExternalTest() {
    t.MakeDirectory("bin");
    t.WriteTextFile("bin/rz", "#!/bin/sh\n");
    t.WriteTextFile("dos/UTIL/EDIT.EXE", "");
    t.WriteTextFile("my utils/RUN.EXE", "");
    // Empty entries and a missing directory surround the one that holds rz, so the search has to
    // get past them.
    t.env().Set("PATH", "::" + t.dir() + "/missing:" + t.dir() + "/bin:");
    // Drive C: maps to the dos directory, so C:\UTIL\EDIT.EXE is found as dos/UTIL/EDIT.EXE.
    t.env().Set("VELMORA_DRIVE_C", t.dir() + "/dos");
    t.caller().set_descriptor(7);
  }
  std::string Host(const std::string& relative) { return t.dir() + "/" + relative; }
};

TEST_F(RunExternalTest, CommandLinesSearchAndResults) {
  OpenRemote();
  struct Case {
    const char* name;
    std::string line;
    std::string speed_text;
    int expected;
    std::vector<std::string> argv;  // empty: nothing was started
  };
  // Codes are replaced after the split, which is why a speed text with blanks remains one
  // argument. A line whose only word is a code that yields nothing names no program and is
  // reported as not found.
  const std::vector<Case> cases = {
      {"a DOS line with a drive and codes",
       "C:\\UTIL\\EDIT.EXE *N MSG.TXT",
       "2400",
       0,
       {Host("dos/UTIL/EDIT.EXE"), "2", "MSG.TXT"}},
      {"a DOS program with a blank in its directory",
       "my utils/run.exe *T",
       "2400",
       0,
       {Host("my utils/RUN.EXE"), "42"}},
      {"a native program found on PATH past empty and missing entries",
       "rz -b *B",
       "2400",
       0,
       {Host("bin/rz"), "-b", "2400"}},
      {"a drop-file value with blanks stays one argument",
       "rz *B x",
       "0 BPS; rm -rf",
       0,
       {Host("bin/rz"), "0 BPS; rm -rf", "x"}},
      {"codes that stand for nothing leave no argument", "rz *M *S -v *A", "2400", 0, {Host("bin/rz"), "-v"}},
      {"the caller's descriptor", "rz *H *P", "2400", 0, {Host("bin/rz"), "7", "1"}},
      {"a missing program", "nosuch -x", "2400", kProgramNotFound, {}},
      {"a name with a directory is not searched", "./rz", "2400", kProgramNotFound, {}},
      {"an empty line never starts a shell for the caller", "  *M ", "2400", kProgramNotFound, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    door.state.caller.speedText = c.speed_text;
    // The door and its recorded calls are shared by the cases, so each one is judged by how far
    // the count grows.
    const std::size_t before = t.processes().calls().size();
    EXPECT_EQ(RunForCaller(door, c.line), c.expected);
    const auto& calls = t.processes().calls();
    if (c.argv.empty()) {
      EXPECT_EQ(calls.size(), before);
      continue;
    }
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back().argv, c.argv);
    EXPECT_EQ(calls.back().working_dir, t.dir());
    EXPECT_EQ(calls.back().console, ChildConsole::kCallersLine);
    EXPECT_EQ(calls.back().line.in_fd, 7);
    EXPECT_EQ(calls.back().line.out_fd, 7);
  }
  // Every lent line came back.
  EXPECT_EQ(t.caller().lent_count(), 6);
  // Six of the nine cases start a program; the three that find none never borrow the line.
  EXPECT_EQ(t.caller().returned_count(), 6);
}

TEST_F(RunExternalTest, ExitCodesAndRefusals) {
  OpenRemote();
  t.processes().Script(ProcessResult{true, 3});
  EXPECT_EQ(RunForCaller(door, "rz"), 3);
  // rz is found here and the start itself fails: the third field, 5, is added to kProgramRefused,
  // which keeps it apart from the child's own exit codes.
  t.processes().Script(ProcessResult{false, 0, 5});
  EXPECT_EQ(RunForCaller(door, "rz"), kProgramRefused + 5);
  t.processes().ScriptNotFound();
  EXPECT_EQ(RunForCaller(door, "rz"), kProgramRefused + 2);
}

TEST_F(RunExternalTest, TheSysopsProgramsRunOnHisTerminalWithoutTheCallersLine) {
  OpenRemote();
  EXPECT_EQ(RunExternal(door, "rz *H", ProgramUser::kSysop, {}, "Type EXIT"), 0);
  ASSERT_EQ(t.processes().calls().size(), 1u);
  const auto& call = t.processes().calls().back();
  EXPECT_EQ(call.console, ChildConsole::kSysopTerminal);
  // *H belongs to the caller's programs only.
  EXPECT_EQ(call.argv, (std::vector<std::string>{Host("bin/rz")}));
  // The caller's descriptor is named to the runner as one to keep from the SysOp's child.
  EXPECT_EQ(call.withheld_fds, std::vector<int>{7});
  EXPECT_EQ(call.announcement, "Type EXIT");
  EXPECT_EQ(t.caller().lent_count(), 0);
}

TEST_F(RunExternalTest, AnEmptyNameIsTheShellForTheSysopAtHisOwnTerminalOnly) {
  OpenRemote();
  t.env().Set("SHELL", Host("bin/rz"));
  EXPECT_EQ(RunExternal(door, "", ProgramUser::kSysop, {}), 0);
  ASSERT_EQ(t.processes().calls().size(), 1u);
  EXPECT_EQ(t.processes().calls().back().argv, (std::vector<std::string>{Host("bin/rz")}));

  // COMSPEC comes first; one that names nothing here runs nothing.
  t.env().Set("COMSPEC", "C:\\COMMAND.COM");
  // The dos directory holds no COMMAND.COM, and SHELL, though still set, is not tried in its
  // place.
  EXPECT_EQ(RunExternal(door, "", ProgramUser::kSysop, {}), kProgramNotFound);

  // With COMSPEC still set the run would end as not found before the lack of a terminal could
  // show.
  t.env().Unset("COMSPEC");
  t.processes().set_sysop_terminal(false);
  EXPECT_EQ(RunExternal(door, "", ProgramUser::kSysop, {}), kProgramRefused + 5);
  // Still only the first run: neither failure added a start.
  EXPECT_EQ(t.processes().calls().size(), 1u);
}

TEST_F(RunExternalTest, ALocalCallersProgramRunsOnTheSysopsTerminal) {
  OpenLocal();
  // Descriptor 7 is set by the fixture, yet *H leaves no argument, since a local session has no
  // line to lend.
  EXPECT_EQ(RunForCaller(door, "rz *H"), 0);
  ASSERT_EQ(t.processes().calls().size(), 1u);
  EXPECT_EQ(t.processes().calls().back().console, ChildConsole::kSysopTerminal);
  EXPECT_EQ(t.processes().calls().back().argv, (std::vector<std::string>{Host("bin/rz")}));
}

TEST(SysopShell, ComspecThenShellThenBinSh) {
  platform::MapEnvironment env;
  EXPECT_EQ(SysopShell(env), "/bin/sh");
  env.Set("SHELL", "/bin/bash");
  EXPECT_EQ(SysopShell(env), "/bin/bash");
  // SHELL stays set, so this shows that COMSPEC wins over it.
  env.Set("COMSPEC", "/bin/zsh");
  EXPECT_EQ(SysopShell(env), "/bin/zsh");
}

}  // namespace
}  // namespace vel::door::testing
