// Every refusal of the start-up: its console text, its exit code, and a log
// that the refusal leaves as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DoorScenario.h"
#include "common/MacroEntry.h"
#include "common/NoPageRecord.h"

namespace vel::door::testing {
namespace {

// The title line comes between two blank lines ahead of the refusal, so the tests expect it at
// index 1 of the console.
const std::string kTitle = "\xF9 Velmora v3.80 - SplitScreen SysOp <\xC4> User Chat Program \xF9";
const std::string kBbsLog = "> 04-Mar 22:10:00 BBS log line\r\n";

// One start-up that must be refused. `messages` is the exact list after the title, and an empty
// string in it stands for a blank line that the door prints.
struct FailureCase {
  const char* name;
  std::function<void(DoorScenario&)> prepare;
  std::vector<std::string> args;
  std::vector<std::string> messages;
  int exit_code;
};

// Writes the configuration from `s.config` as it is at that moment, so a case must change its
// settings before it calls this.
void Standard(DoorScenario& s) {
  s.WriteConfig();
  s.WriteDorinfo();
}

// The names are more than labels: the log tests below sort the cases by how a name begins.
// Renaming one, or adding one behind the log's step, means checking AfterTheLogStep and the "log "
// filters.
std::vector<FailureCase> FailureCases() {
  return {
      {"configuration missing", [](DoorScenario&) {}, {}, {"\xFA VELMORA.CFG Can't Be Found \xFA "}, 2},
      {"configuration missing in VEL's directory",
       [](DoorScenario& s) {
         // The configuration is written outside the directory VEL names, so the refusal also shows
         // that the door does not fall back to the working directory.
         s.host().env().Set("VEL", "cfg");
         s.WriteConfig();
       },
       {},
       {"\xFA CFG\\VELMORA.CFG Can't Be Found \xFA "},
       2},
      {"configuration one byte short",
       [](DoorScenario& s) {
         // 2624 bytes here and 2626 in the next case stand on either side of the right size: the
         // length has to match exactly, and the content is otherwise a good record.
         const auto bytes = WriteConfigRecord(s.config);
         s.host().WriteFile("Velmora.Cfg", std::span(bytes).first(2624));
       },
       {},
       {"\xFA Please Run Version Converter [v3.60 -> v3.80] \xFA "},
       3},
      {"configuration one byte long",
       [](DoorScenario& s) {
         std::vector<std::uint8_t> bytes(2626, 0);
         const auto record = WriteConfigRecord(s.config);
         std::copy(record.begin(), record.end(), bytes.begin());
         s.host().WriteFile("Velmora.Cfg", bytes);
       },
       {},
       {"\xFA Please Run Version Converter [v3.60 -> v3.80] \xFA "},
       3},
      {"configuration of version 3.60",
       [](DoorScenario& s) { s.host().WriteFile("Velmora.Cfg", std::vector<std::uint8_t>(1900, 0)); },
       {},
       {"\xFA Please Run Version Converter [v3.60 -> v3.80] \xFA "},
       3},
      {"blank co-SysOp",
       [](DoorScenario& s) {
         // Only the first name is filled in. /A alone would pass; the /B after it picks the blank
         // second name, and that is refused.
         s.config.coSysopName1 = "Alice";
         Standard(s);
       },
       {"/A", "/B"},
       {"\xFA Blank Co-SysOp name - Please Check Configuration \xFA "},
       4},
      {"DORINFO1.DEF missing",
       [](DoorScenario& s) {
         s.WriteConfig();
         // The directory exists but is empty, so it is the file that is missed. The message shows
         // the path with the backslash the door adds and the node from /N:3.
         s.host().MakeDirectory("NODE3");
       },
       {"/D:NODE3", "/N:3"},
       {"\xFA Error : DORINFO1.DEF Not Found on Path : \"NODE3\\\" \xFA ", "\xFA Node# : 3 \xFA "},
       5},
      {"DOOR.SYS missing",
       [](DoorScenario& s) {
         // Standard still writes DORINFO1.DEF, which proves that the door does not take it in
         // place of the drop file type configured.
         s.config.dropFileType = 2;
         Standard(s);
       },
       {},
       {"\xFA Error : DOOR.SYS Not Found on Path : \"\" \xFA ", "\xFA Node# : 1 \xFA "},
       5},
      {"DOOR32.SYS missing",
       [](DoorScenario& s) {
         s.config.dropFileType = 3;
         Standard(s);
       },
       {},
       {"\xFA Error : DOOR32.SYS Not Found on Path : \"\" \xFA ", "\xFA Node# : 1 \xFA "},
       5},
      {"EXITINFO.BBS missing",
       [](DoorScenario& s) {
         s.config.remoteAccessMode = true;
         Standard(s);
       },
       {},
       {"\xFA Error : EXITINFO.BBS Not Found on Path : \"\" \xFA ", "\xFA Node# : 1 \xFA "},
       5},
      {"EXITINFO.BBS too short",
       [](DoorScenario& s) {
         s.config.remoteAccessMode = true;
         Standard(s);
         // A file that is there but too short ends with 8, where a missing one ends with 5.
         s.WriteExitInfo("", 2362);
       },
       {},
       {"\xFA Invalid RemoteAccess v2.0x ExitInfo.BBS \xFA "},
       8},
      {"NoPage.Cfg of the wrong size",
       [](DoorScenario& s) {
         Standard(s);
         // One byte too few here, one too many in the step table below: NoPage.Cfg must have
         // exactly its fixed size.
         s.host().WriteFile("NoPage.Cfg", std::vector<std::uint8_t>(kNoPageFileSize - 1, 'x'));
       },
       {},
       {"\xFA The file NOPAGE.CFG has an invalid file size.",
        "\xFA It is either corrupt, or in an invalid format.", ""},
       8},
      {"log cannot be created",
       [](DoorScenario& s) {
         // NODIR does not exist, so the log can be neither opened nor created. This message names
         // the path; the one for an existing file that refuses writing, in the next case, does
         // not.
         s.config.logFile = "NODIR\\VEL.LOG";
         Standard(s);
       },
       {},
       {"\xFA Error opening LogFile [NODIR\\VEL.LOG] \xFA "},
       4},
      {"log cannot be opened",
       [](DoorScenario& s) {
         // A running program cannot be opened for writing, not even by root.
         s.config.logFile = "/proc/self/exe";
         Standard(s);
       },
       {},
       {"\xFA Error opening LogFile, Please Check Log Path And FileName \xFA "},
       4},
      {"no page tune",
       [](DoorScenario& s) {
         s.config.regularPageTune = "NOTUNE.VEL";
         Standard(s);
       },
       {},
       {"\xFA Error : Valid Page Tune Can Not Be Found \xFA "},
       4},
      {"Macro.Cfg in the previous format",
       [](DoorScenario& s) {
         Standard(s);
         // The content is zeros, so it is the file's size that gives the previous format away.
         s.host().WriteFile("Macro.Cfg", std::vector<std::uint8_t>(kPreviousMacroFileSize, 0));
       },
       {},
       {"\xF9 Error : MACRO.CFG is in previous format \xF9",
        "\xFA Please run the VelConf.EXE Macro Editor to correct this \xFA", ""},
       4},
      {"caller's line cannot be opened",
       [](DoorScenario& s) {
         Standard(s);
         s.host().connections().set_open_fails(true);
       },
       {},
       {"\xFA Fossil Driver Not Loaded / Unable To Open Fossil Driver."},
       1},
  };
}

// Each case gets a fresh scenario, so no file or setting of one reaches the next.
TEST(StartUpFailure, MessagesAndExitCodes) {
  for (const auto& c : FailureCases()) {
    SCOPED_TRACE(c.name);
    DoorScenario s;
    c.prepare(s);
    EXPECT_EQ(s.Run(c.args), c.exit_code);
    const auto console = s.Console();
    // Guards the three indexed lines below; as an ASSERT it ends the whole test, and the remaining
    // cases do not run.
    ASSERT_GE(console.size(), 3u);
    EXPECT_EQ(console[0], "");
    EXPECT_EQ(console[1], kTitle);
    EXPECT_EQ(console[2], "");
    EXPECT_EQ(s.Messages(), c.messages);
    EXPECT_TRUE(s.host().screen().blink());
  }
}

// Refusals from the log's step on: the log is open and gets the message.
bool AfterTheLogStep(std::string_view name) {
  // Tells the cases apart by name. A refusal added behind the log's step must be matched here, or
  // the tests below expect an untouched or absent log for it.
  return name == "no page tune" || name.starts_with("Macro.Cfg") || name.starts_with("caller's line");
}

// The message as the log holds it: stamped, without its bullets.
std::vector<std::string> LoggedRefusal(const std::vector<std::string>& messages) {
  std::vector<std::string> lines;
  for (const std::string& m : messages) {
    // Spaces and both bullet bytes are trimmed together from either end. For "\xFA Node# : 1 \xFA
    // " the first kept index is 2 and the last 10, which leaves 9 characters: "Node# : 1". A blank
    // message has nothing to keep and gives no log line.
    const auto first = m.find_first_not_of(" \xFA\xF9");
    if (first != std::string::npos)
      lines.push_back("> stamp Vel\xFE " + m.substr(first, m.find_last_not_of(" \xFA\xF9") + 1 - first));
  }
  return lines;
}

// A refusal before the log's step leaves the BBS's log as it was; one from
// there on adds its message, so a SysOp whose BBS sends standard output
// nowhere still finds it.
TEST(StartUpFailure, AnExistingLogGetsOnlyTheRefusalOnceItIsOpen) {
  for (const auto& c : FailureCases()) {
    // These cases point the log at another path, so VELMORA.LOG would say nothing about them.
    if (std::string_view(c.name).starts_with("log ")) continue;
    SCOPED_TRACE(c.name);
    DoorScenario s;
    c.prepare(s);
    s.host().WriteTextFile("VELMORA.LOG", kBbsLog);
    s.Run(c.args);
    if (!AfterTheLogStep(c.name)) {
      // Compared as raw text, line end included, so even a rewrite of the same line with another
      // ending would fail.
      EXPECT_EQ(s.Log(), kBbsLog);
      continue;
    }
    auto expected = LoggedRefusal(c.messages);
    // The BBS's line keeps its own date, while the lines of this run have theirs replaced by
    // "stamp". Neither a header nor an "Executed" line is expected between the two.
    expected.insert(expected.begin(), "> 04-Mar 22:10:00 BBS log line");
    EXPECT_EQ(UnstampedLogLines(s.Log()), expected);
  }
}

TEST(StartUpFailure, BeforeTheLogStepNoLogIsCreated) {
  for (const auto& c : FailureCases()) {
    const std::string_view name = c.name;
    // Leaves the refusals that come while no log is open yet; for them the file must not even be
    // created empty.
    if (name.starts_with("log ") || AfterTheLogStep(name)) continue;
    SCOPED_TRACE(c.name);
    DoorScenario s;
    c.prepare(s);
    s.Run(c.args);
    EXPECT_FALSE(s.host().FileExists("VELMORA.LOG"));
  }
}

// The refusals in the order of their start-up steps. A run with the faults
// of one step and of every later step shows only the first step's refusal.
struct StepFault {
  // Unlike a FailureCase, `apply` adds one fault to a scenario that may already hold others, so it
  // must neither undo another fault nor write the configuration itself.
  const char* name;
  std::function<void(DoorScenario&, std::vector<std::string>&)> apply;
  std::vector<std::string> messages;
  int exit_code;
};

// The order of this list is what the test checks: a new fault belongs at the place of its start-up
// step, not at the end.
std::vector<StepFault> FaultsInStepOrder() {
  return {
      {"blank co-SysOp",
       [](DoorScenario&, std::vector<std::string>& args) { args.push_back("/C"); },
       {"\xFA Blank Co-SysOp name - Please Check Configuration \xFA "},
       4},
      {"DORINFO1.DEF missing",
       [](DoorScenario& s, std::vector<std::string>&) {
         // Relies on the test having written DORINFO1.DEF beforehand, so that the rounds starting
         // at a later step still find it.
         std::filesystem::remove(s.host().HostPathOf("DORINFO1.DEF"));
       },
       {"\xFA Error : DORINFO1.DEF Not Found on Path : \"\" \xFA ", "\xFA Node# : 1 \xFA "},
       5},
      {"EXITINFO.BBS too short",
       [](DoorScenario& s, std::vector<std::string>&) {
         s.config.remoteAccessMode = true;
         s.WriteExitInfo("", 100);
       },
       {"\xFA Invalid RemoteAccess v2.0x ExitInfo.BBS \xFA "},
       8},
      {"NoPage.Cfg of the wrong size",
       [](DoorScenario& s, std::vector<std::string>&) {
         s.host().WriteFile("NoPage.Cfg", std::vector<std::uint8_t>(kNoPageFileSize + 1, 0));
       },
       {"\xFA The file NOPAGE.CFG has an invalid file size.",
        "\xFA It is either corrupt, or in an invalid format.", ""},
       8},
      {"log cannot be created",
       [](DoorScenario& s, std::vector<std::string>&) { s.config.logFile = "NODIR\\V.LOG"; },
       {"\xFA Error opening LogFile [NODIR\\V.LOG] \xFA "},
       4},
      {"no page tune",
       [](DoorScenario& s, std::vector<std::string>&) { s.config.regularPageTune = "NOTUNE.VEL"; },
       {"\xFA Error : Valid Page Tune Can Not Be Found \xFA "},
       4},
      {"Macro.Cfg in the previous format",
       [](DoorScenario& s, std::vector<std::string>&) {
         s.host().WriteFile("Macro.Cfg", std::vector<std::uint8_t>(kPreviousMacroFileSize, 0));
       },
       {"\xF9 Error : MACRO.CFG is in previous format \xF9",
        "\xFA Please run the VelConf.EXE Macro Editor to correct this \xFA", ""},
       4},
      {"caller's line cannot be opened",
       [](DoorScenario& s, std::vector<std::string>&) { s.host().connections().set_open_fails(true); },
       {"\xFA Fossil Driver Not Loaded / Unable To Open Fossil Driver."},
       1},
  };
}

TEST(StartUpFailure, TheEarliestStepRefusesFirst) {
  const auto faults = FaultsInStepOrder();
  // Round 0 applies all eight faults and expects the blank co-SysOp; round 7 applies just the last
  // and expects exit code 1. Four of the faults share code 4, so the messages are what tells them
  // apart.
  for (std::size_t first = 0; first < faults.size(); ++first) {
    SCOPED_TRACE(faults[first].name);
    DoorScenario s;
    s.WriteDorinfo();
    std::vector<std::string> args;
    for (std::size_t i = first; i < faults.size(); ++i) faults[i].apply(s, args);
    // Has to follow the faults, since several of them change `s.config` in memory only.
    s.WriteConfig();
    EXPECT_EQ(s.Run(args), faults[first].exit_code);
    EXPECT_EQ(s.Messages(), faults[first].messages);
  }
}

// Two runs close in on the step: one fails just before the local mode line and must not show it,
// the other fails just after and must. /L needs no drop file, so none is written.
TEST(StartUpFailure, TheLocalModeLineComesAfterTheQuietUsersAndBeforeTheLog) {
  const std::string local = "\xFA Running in Local/Test Mode \xFA ";
  DoorScenario quiet;
  quiet.WriteConfig();
  quiet.host().WriteFile("NoPage.Cfg", std::vector<std::uint8_t>(10, 0));
  EXPECT_EQ(quiet.Run({"/L"}), 8);
  EXPECT_EQ(quiet.Messages().front(), "\xFA The file NOPAGE.CFG has an invalid file size.");

  DoorScenario log;
  log.config.logFile = "NODIR\\V.LOG";
  log.WriteConfig();
  EXPECT_EQ(log.Run({"/L"}), 4);
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{local, "\xFA Error opening LogFile [NODIR\\V.LOG] \xFA "}));
}

TEST(StartUpFailure, AfterTheLogStepTheNewLogHoldsItsHeaderAndTheRefusal) {
  DoorScenario s;
  s.config.regularPageTune = "NOTUNE.VEL";
  Standard(s);
  EXPECT_EQ(s.Run({}), 4);
  const auto lines = UnstampedLogLines(s.Log());
  // The header takes three lines (title, rule and blank), which puts the refusal at index 3. No
  // "Executed" line comes before it.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Velmora v3.80 Logfile created on 05-Mar at 09:07:03");
  EXPECT_EQ(lines[3], "> stamp Vel\xFE Error : Valid Page Tune Can Not Be Found");
}

}  // namespace
}  // namespace vel::door::testing
