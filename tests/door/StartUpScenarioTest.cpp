// Whole start-ups that go through: the log they write, and what the command
// line, the drop files and the control files leave in the session state.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DoorScenario.h"
#include "common/AsciiText.h"
#include "common/MacroEntry.h"
#include "common/NoPageRecord.h"
#include "door/base/DoorContext.h"
#include "door/startup/DropFiles.h"
#include "door/startup/HandedOverLine.h"
#include "door/startup/StartUp.h"

namespace vel::door::testing {
namespace {

using Kind = platform::ConnectionRequest::Kind;

// What UnstampedLogLines leaves in place of the date and time of a line written by the run. The
// older line of an existing log keeps its own.
const std::string kStamp = "> stamp";

// Runs the start-up alone and keeps its state for inspection.
struct StartedDoor {
  // Calls StartUp directly, without the page, chat and session end of a whole run. `exit_code`
  // already holds -1 when the body begins, so it changes only if a SessionEnd is thrown.
  explicit StartedDoor(DoorScenario& s, const std::vector<std::string>& args) : door(s.host().host()) {
    try {
      StartUp(door, args);
    } catch (const SessionEnd& end) {
      // A refusal arrives as an exception that carries the exit code. What the start-up had filled
      // in by then stays readable in `door`.
      exit_code = end.exit_code();
    }
  }
  DoorContext door;
  int exit_code = -1;  // -1: the start-up went through
};

TEST(StartUpScenario, FirstRunCreatesTheLogWithHeaderStartAndExitLines) {
  DoorScenario s;
  s.WriteConfig();
  s.WriteDorinfo();
  // A forced chat: no page, and the chat's ESC ends the run.
  s.host().keyboard().Key(27);
  EXPECT_EQ(s.Run({"/F"}), 0);
  const std::vector<std::string> expected = {
      "Velmora v3.80 Logfile created on 05-Mar at 09:07:03",
      std::string(79, '\xDF'),
      "",
      kStamp + " Vel\xFE Velmora v3.80 Executed - Node 1",
      kStamp + " Vel\xFE Forced chat initiated by SysOp with John Smith",
      kStamp + " Vel\xFE SysOp Chatted with user [ANSi]",
      kStamp + " VEL- John Smith exited Velmora",
  };
  EXPECT_EQ(UnstampedLogLines(s.Log()), expected);
  // The chat waited for its screen to be sent, and the session's end
  // flushed and released the caller's line.
  EXPECT_EQ(s.host().caller().flush_count(), 2);
  // The line must be given back exactly once, and the next check makes sure that nobody holds it
  // afterwards.
  EXPECT_EQ(s.host().caller().release_count(), 1);
  EXPECT_FALSE(s.host().connections().line_held());
  EXPECT_TRUE(s.host().screen().blink());
}

TEST(StartUpScenario, AnExistingLogIsAppendedToWithoutHeader) {
  DoorScenario s;
  s.WriteConfig();
  s.WriteDorinfo();
  s.host().WriteTextFile("VELMORA.LOG", "> 04-Mar 22:10:00 BBS line\r\n");
  // The ESC is queued before the run starts; it is what ends the forced chat, as no other input is
  // scripted.
  s.host().keyboard().Key(27);
  EXPECT_EQ(s.Run({"/N:3", "/F"}), 0);
  const std::vector<std::string> expected = {
      "> 04-Mar 22:10:00 BBS line",
      kStamp + " Vel\xFE Velmora v3.80 Executed - Node 3",
      kStamp + " Vel\xFE Forced chat initiated by SysOp with John Smith",
      kStamp + " Vel\xFE SysOp Chatted with user [ANSi]",
      kStamp + " VEL- John Smith exited Velmora",
  };
  EXPECT_EQ(UnstampedLogLines(s.Log()), expected);
}

// RemoteAccess mode is on and neither DORINFO1.DEF nor EXITINFO.BBS exists, yet the start-up goes
// through: /L fills in a caller of its own, with the configured BBS name as the location and 60
// minutes.
TEST(StartUpScenario, LocalModeNeedsNoDropFileAndPagesAtAnyHour) {
  DoorScenario s;
  s.config.remoteAccessMode = true;
  s.config.bbsName = "The Board";
  s.WriteConfig();
  StartedDoor d(s, {"/L"});
  ASSERT_EQ(d.exit_code, -1);
  const auto& st = d.door.state;
  EXPECT_TRUE(st.localMode);
  EXPECT_TRUE(st.ignoreHours);
  EXPECT_EQ(st.caller.fullName, "Remote User");
  // The first name is set apart from the full name: it is "User", not the first word "Remote", and
  // the greeting below uses it.
  EXPECT_EQ(st.caller.firstName, "User");
  EXPECT_EQ(st.caller.location, "The Board");
  EXPECT_EQ(st.caller.portText, "COM0");
  EXPECT_EQ(st.caller.speedText, "0");
  EXPECT_EQ(st.caller.minutesLeft, 60);
  EXPECT_FALSE(d.door.exitInfo.is_open());
  EXPECT_EQ(s.Messages(), std::vector<std::string>{"\xFA Running in Local/Test Mode \xFA "});
  EXPECT_EQ(LineRequest(st).kind, Kind::kLocal);
  // The texts are expanded after the local caller is filled in.
  EXPECT_EQ(d.door.config.greetingString, "Hey User, What's up?");
}

// Each row lists the whole expected outcome, so a switch that disturbs another setting is caught
// as well. RemoteAccess is configured on, which makes /X the one switch here that turns `ra` off.
TEST(StartUpScenario, SwitchTable) {
  struct Case {
    std::vector<std::string> args;
    bool forced, local, split, vertical, ra;
    std::string dropPath;
    int node;
  };
  // /S drops the split and brings the vertical layout with it, while /V alone keeps the split. A
  // directory is upper-cased and gets a backslash if it has none. A node that is no number leaves
  // 1, and words without a slash or dash are ignored.
  const Case cases[] = {
      {{}, false, false, true, false, true, "", 1},
      {{"/F"}, true, false, true, false, true, "", 1},
      {{"-f"}, true, false, true, false, true, "", 1},
      {{"/S"}, false, false, false, true, true, "", 1},
      {{"/S", "/V"}, false, false, false, true, true, "", 1},
      {{"/V"}, false, false, true, true, true, "", 1},
      {{"/X"}, false, false, true, false, false, "", 1},
      {{"/d:node1"}, false, false, true, false, true, "NODE1\\", 1},
      {{"/D:NODE1\\"}, false, false, true, false, true, "NODE1\\", 1},
      {{"/N:7"}, false, false, true, false, true, "", 7},
      {{"/N:seven"}, false, false, true, false, true, "", 1},
      {{"D:NODE1", "N:7", "L"}, false, false, true, false, true, "", 1},
      {{"/Q", "/", ""}, false, false, true, false, true, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    DoorScenario s;
    s.config.remoteAccessMode = true;
    s.WriteConfig();
    s.WriteDorinfo();
    // The drop files lie both in the working directory and in NODE1, so the rows with and without
    // /D: all get through, and `dropPath` shows which place was chosen.
    s.WriteDorinfo("NODE1/");
    s.WriteExitInfo("", kExitInfoSize);
    s.WriteExitInfo("NODE1/", kExitInfoSize);
    StartedDoor d(s, c.args);
    ASSERT_EQ(d.exit_code, -1);
    const auto& st = d.door.state;
    EXPECT_EQ(st.forcedChat, c.forced);
    EXPECT_EQ(st.localMode, c.local);
    EXPECT_EQ(st.splitLayout, c.split);
    EXPECT_EQ(st.verticalLayout, c.vertical);
    EXPECT_EQ(st.raMode, c.ra);
    EXPECT_EQ(st.dropPath, c.dropPath);
    EXPECT_EQ(st.caller.nodeNumber, c.node);
  }
}

// The /D: path comes upper-cased while the BBS's directories on the host are
// not: the drop files are read from the directory the BBS named, as written
// when it is there (never the one beside it whose name differs only in
// case), else whatever the case of each part (the first by name among those
// that differ only in case); a message names the path upper-cased.
TEST(StartUpScenario, DropPathOfAnyCaseFindsTheBbsDirectory) {
  struct Case {
    const char* name;
    std::string drop;  // after "/D:"; "@" stands for the host's directory
    std::string first_name;
    std::vector<std::string> messages;
  };
  // Node1 and NODE1 exist side by side with different callers. "nodes\node1" matches neither as
  // written, so the first by name is taken: 'O' (0x4F) sorts before 'o' (0x6F), which gives NODE1
  // and Carol.
  const Case cases[] = {
      {"as written, absolute", "@/Nodes/Node1/", "Ann", {}},
      {"as written, relative", "Nodes/NODE1", "Carol", {}},
      {"in another case", "nodes\\node1", "Carol", {}},
      {"in another case, absolute", "@/NODES/NODE2", "Bob", {}},
      {"a node without its files",
       "@/Nodes/Node3",
       "",
       {"\xFA Error : EXITINFO.BBS Not Found on Path : \"@/NODES/NODE3\\\" \xFA ", "\xFA Node# : 1 \xFA "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorScenario s;
    // With RemoteAccess on, the door needs EXITINFO.BBS as well as DORINFO1.DEF, so both files
    // have to be found through the same lookup.
    s.config.remoteAccessMode = true;
    s.WriteConfig();
    s.WriteDorinfo("Nodes/Node1/", "ANN", "LEE");
    s.WriteExitInfo("Nodes/Node1/", kExitInfoSize);
    s.WriteDorinfo("Nodes/NODE1/", "CAROL", "LEE");
    s.WriteExitInfo("Nodes/NODE1/", kExitInfoSize);
    s.WriteDorinfo("Nodes/Node2/", "BOB", "LEE");
    s.WriteExitInfo("Nodes/Node2/", kExitInfoSize);
    // Node3 has neither drop file, and the refusal names EXITINFO.BBS. A missing EXITINFO.BBS is
    // thus reported ahead of a missing DORINFO1.DEF, although one that is merely too short is
    // reported after it.
    std::filesystem::create_directories(std::filesystem::path(s.host().dir()) / "Nodes" / "Node3");
    // Puts the host's directory in for "@". The switch gets it as the host spells it, the expected
    // message gets it upper-cased.
    const auto with_dir = [](std::string text, const std::string& dir) {
      for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir);
      return text;
    };
    StartedDoor d(s, {"/D:" + with_dir(c.drop, s.host().dir())});
    EXPECT_EQ(d.door.state.caller.firstName, c.first_name);
    // The refused case must end with 5, the code of a missing drop file; the others must start up.
    EXPECT_EQ(d.exit_code, c.messages.empty() ? -1 : 5);
    std::vector<std::string> expected;
    for (const auto& message : c.messages)
      expected.push_back(with_dir(message, UpperCaseAscii(s.host().dir())));
    EXPECT_EQ(s.Messages(), expected);
  }
}

// Without a switch the chat name is the SysOp's, or his alias when `aliasUsage` is on. A chosen
// co-SysOp goes before both: /b with the alias on still gives "Bert". The switches work in either
// case, with a slash or a dash, and together with /L.
TEST(StartUpScenario, CoSysopSwitches) {
  struct Case {
    std::vector<std::string> args;
    bool aliasUsage;
    std::string chatName;
    bool selected;
  };
  const Case cases[] = {
      {{}, false, "System Operator", false}, {{}, true, "Sparky", false},
      {{"/A"}, false, "Alice", true},        {{"/b"}, true, "Bert", true},
      {{"-C", "/L"}, false, "Carol", true},  {{"/L"}, true, "Sparky", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    DoorScenario s;
    s.config.coSysopName1 = "Alice";
    s.config.coSysopName2 = "Bert";
    s.config.coSysopName3 = "Carol";
    s.config.sysopAlias = "Sparky";
    s.config.aliasUsage = c.aliasUsage;
    s.WriteConfig();
    s.WriteDorinfo();
    StartedDoor d(s, c.args);
    ASSERT_EQ(d.exit_code, -1);
    EXPECT_EQ(d.door.state.sysopChatName, c.chatName);
    EXPECT_EQ(d.door.state.coSysopSelected, c.selected);
  }
}

TEST(StartUpScenario, VelWithOrWithoutTrailingBackslashFindsTheConfiguration) {
  struct Case {
    std::string vel, configDir;
  };
  // A backslash is added only when VEL ends in no separator; a forward slash at the end counts as
  // one and is kept. The directory keeps the case it was given, and an empty VEL means the working
  // directory.
  const Case cases[] = {{"DOOR", "DOOR\\"}, {"DOOR\\", "DOOR\\"}, {"door/", "door/"}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vel);
    DoorScenario s;
    s.host().env().Set("VEL", c.vel);
    // The host's directory is lower-case while two of the VEL values are upper-case, so the
    // configuration must be found whatever the case.
    s.WriteConfig(c.vel.empty() ? "velmora.cfg" : "door/velmora.cfg");
    s.WriteDorinfo();
    StartedDoor d(s, {});
    EXPECT_EQ(d.exit_code, -1);
    EXPECT_EQ(d.door.state.configDir, c.configDir);
  }
}

// DORINFO1.DEF gives other values for the location, minutes and speed, so the ones checked here
// can only come from EXITINFO.BBS. The name still comes from DORINFO1.DEF.
TEST(StartUpScenario, RemoteAccessTakesLocationMinutesAndSpeedFromExitInfo) {
  DoorScenario s;
  s.config.remoteAccessMode = true;
  s.WriteConfig();
  s.WriteDorinfo();
  // Ten bytes more than needed: a longer file is accepted, unlike a shorter one.
  s.WriteExitInfo("", kExitInfoSize + 10, 14400, "Springfield", 42);
  StartedDoor d(s, {});
  ASSERT_EQ(d.exit_code, -1);
  const auto& caller = d.door.state.caller;
  EXPECT_EQ(caller.location, "Springfield");
  EXPECT_EQ(caller.minutesLeft, 42);
  EXPECT_EQ(caller.speedText, "14400");
  EXPECT_EQ(caller.fullName, "John Smith");
  EXPECT_TRUE(d.door.exitInfo.is_open());
}

TEST(StartUpScenario, WithoutRemoteAccessTheDorinfoValuesStand) {
  DoorScenario s;
  s.WriteConfig();
  s.WriteDorinfo();
  // The file is valid and present, so what keeps its values out is the RemoteAccess setting alone.
  s.WriteExitInfo("", kExitInfoSize);
  StartedDoor d(s, {});
  ASSERT_EQ(d.exit_code, -1);
  EXPECT_EQ(d.door.state.caller.location, "Nowhere");
  EXPECT_EQ(d.door.state.caller.minutesLeft, 99);
  EXPECT_EQ(d.door.state.caller.speedText, "2400");
  EXPECT_FALSE(d.door.exitInfo.is_open());
}

// A BBS that writes node N's DORINFO drop file as DORINFO<N>.DEF: read with
// /N:N when there is no DORINFO1.DEF; DORINFO1.DEF still wins.
TEST(StartUpScenario, TheNodesOwnDorinfoFile) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // each with a caller of that name
    std::vector<std::string> args;
    int exit_code;
    std::string caller;
  };
  // /N:3 looks for DORINFO3.DEF only after DORINFO1.DEF, and no other node's file will do. Without
  // /N: the node is 1, so a lone DORINFO3.DEF is not found and the door ends with 5.
  const std::vector<Case> cases = {
      {"the node's own", {"DORINFO3.DEF"}, {"/N:3"}, -1, "Three"},
      {"lower-case name", {"dorinfo12.def"}, {"/N:12"}, -1, "Twelve"},
      {"DORINFO1.DEF first", {"DORINFO1.DEF", "DORINFO3.DEF"}, {"/N:3"}, -1, "One"},
      {"another node's", {"DORINFO2.DEF"}, {"/N:3"}, 5, ""},
      {"no node given", {"DORINFO3.DEF"}, {}, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorScenario s;
    s.WriteConfig();
    for (const std::string& name : c.files) {
      // The first name tells which file was read. DORINFO2.DEF gets "Twelve" too, but its case is
      // refused and no name is compared.
      const std::string first = name == "DORINFO1.DEF" ? "One" : name == "DORINFO3.DEF" ? "Three" : "Twelve";
      s.WriteLines(name, {"The Board", "SYS", "OP", "COM1", "2400 BAUD,N,8,1", "0", first, "Node", "nowhere",
                          "1", "100", "99"});
    }
    StartedDoor d(s, c.args);
    EXPECT_EQ(d.exit_code, c.exit_code);
    if (c.exit_code == -1) {
      EXPECT_EQ(d.door.state.caller.firstName, c.caller);
    } else {
      // Whichever node was asked for, the refusal names DORINFO1.DEF.
      EXPECT_NE(s.host().console().transcript().find("DORINFO1.DEF Not Found"), std::string::npos);
    }
  }
}

// The first half shows that /X passes with no EXITINFO.BBS and creates none; the second that an
// existing one is neither opened nor changed.
TEST(StartUpScenario, SlashXLeavesExitInfoAlone) {
  DoorScenario s;
  s.config.remoteAccessMode = true;
  s.WriteConfig();
  s.WriteDorinfo();
  s.host().keyboard().Key(27);
  EXPECT_EQ(s.Run({"/X", "/F"}), 0);
  EXPECT_FALSE(s.host().FileExists("EXITINFO.BBS"));

  s.WriteExitInfo("", kExitInfoSize);
  const auto before = s.host().ReadFile("EXITINFO.BBS");
  StartedDoor d(s, {"/X"});
  ASSERT_EQ(d.exit_code, -1);
  EXPECT_FALSE(d.door.exitInfo.is_open());
  // Called directly, as a page would: with the file not open, both updates have to leave it alone.
  // The bytes read before the start-up prove it.
  WriteExitInfo(d.door);
  MarkWantsChat(d.door);
  EXPECT_EQ(s.host().ReadFile("EXITINFO.BBS"), before);
}

TEST(StartUpScenario, DoorSysNodeOverridesTheSwitchAndPortZeroIsLocal) {
  for (const bool ra : {false, true}) {
    SCOPED_TRACE(ra ? "RemoteAccess" : "plain");
    DoorScenario s;
    s.config.dropFileType = 2;
    s.config.remoteAccessMode = ra;
    s.WriteConfig();
    std::vector<std::string> lines(36);
    lines[0] = "COM0:";
    lines[1] = "0";
    lines[3] = "4";
    lines[9] = "Ann Lee";
    s.WriteLines("door.sys", lines);
    if (ra) s.WriteExitInfo("", kExitInfoSize, 14400);
    StartedDoor d(s, {"/N:3"});
    ASSERT_EQ(d.exit_code, -1);
    // Node 4 from DOOR.SYS wins over the 3 of /N:3.
    EXPECT_EQ(d.door.state.caller.nodeNumber, 4);
    EXPECT_EQ(d.door.state.caller.commPort, 0);
    // EXITINFO.BBS says 14400, but a caller on port 0 is local and keeps a speed of zero; the two
    // modes differ only in the text for it.
    EXPECT_EQ(d.door.state.caller.speedText, ra ? "0" : "0 BPS");
  }
}

TEST(StartUpScenario, Door32SysAndTheHostSwitches) {
  struct Case {
    std::vector<std::string> args;
    Kind kind;
    int handle;
    bool telnet, utf8;
  };
  // DOOR32.SYS hands over socket 5 as a telnet line. /R turns telnet off, /U turns UTF-8 on, /H:9
  // replaces the handle, and /I moves the session to standard I/O, where there is no handle and -1
  // stands.
  const Case cases[] = {
      {{}, Kind::kSocket, 5, true, false},
      {{"/R", "/U"}, Kind::kSocket, 5, false, true},
      {{"/H:9"}, Kind::kSocket, 9, true, false},
      {{"/I"}, Kind::kStdio, -1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    DoorScenario s;
    s.config.dropFileType = 3;
    s.WriteConfig();
    s.WriteLines("door32.sys", {"2", "5", "0", "Cool BBS", "7", "Ann Lee", "", "20", "30", "1", "2"});
    StartedDoor d(s, c.args);
    ASSERT_EQ(d.exit_code, -1);
    const auto request = LineRequest(d.door.state);
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.socket_handle, c.handle);
    EXPECT_EQ(request.telnet, c.telnet);
    EXPECT_EQ(request.utf8, c.utf8);
    // The drop file gives a speed of 0, which would pass for a local session. A line that is
    // handed over gets port 1 and a speed above zero so that it counts as remote.
    EXPECT_EQ(request.port, 1);
    EXPECT_GT(request.speed, 0);
    EXPECT_EQ(d.door.state.caller.fullName, "Ann Lee");
    EXPECT_EQ(d.door.state.caller.nodeNumber, 2);
  }
}

// A BBS that runs its doors on a pseudo-terminal relayed to the caller writes
// DOOR32.SYS with comm type 0 and leaves the caller's socket open, its number
// on line 2: the session is the caller's on standard I/O, decided alike
// before the host is built and at start-up, and the log says why. A local
// login (no socket there), /L and the host switches keep their meaning.
TEST(StartUpScenario, ALocalDoor32SysNamingAnOpenSocketIsTheCallersSessionOnStandardIo) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int open_socket;             // the handle the host knows as a socket, or -1
    std::optional<Kind> opened;  // the line the door opened, if any
    bool stdio_is_callers;
    bool warned;
  };
  // The comm type is 0 in each row; what varies is whether handle 5 is an open socket and which
  // switches are given. /I ends up on the same line as the first row but without the warning,
  // since there the command line asked for it.
  const Case cases[] = {
      {"the socket of line 2 is open", {}, 5, Kind::kStdio, true, true},
      {"a local login: no socket there", {}, -1, std::nullopt, false, false},
      {"a local test run", {"/L"}, 5, std::nullopt, false, false},
      {"/H names the line", {"/H:7"}, 5, Kind::kSocket, false, false},
      {"/I names the line", {"/I"}, 5, Kind::kStdio, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorScenario s;
    s.config.dropFileType = 3;
    s.WriteConfig();
    s.WriteLines("door32.sys", {"0", "5", "0", "Cool BBS", "7", "Ann Lee", "", "20", "30", "1", "2"});
    auto& t = s.host();
    t.connections().set_socket_handle(c.open_socket);
    // The answer needed before the host is built is taken from the same files and switches as the
    // run below, so the two decisions are compared on equal terms.
    EXPECT_EQ(StdioIsCallersLine(c.args, t.env(), t.files(), t.connections()), c.stdio_is_callers);
    std::vector<std::string> args = c.args;
    // The forced chat avoids the page and the queued ESC ends it, so each row is a complete run
    // whose line requests and log can be checked.
    args.push_back("/F");
    t.keyboard().Key(27);
    EXPECT_EQ(s.Run(args), 0);
    const auto& requests = t.connections().requests();
    if (c.opened) {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].kind, *c.opened);
    } else {
      // A local session must not ask for a line at all, not even for one of the local kind.
      EXPECT_TRUE(requests.empty());
    }
    const std::string log = s.Log();
    EXPECT_EQ(
        log.find(" Vel\xFE Warning : DOOR32.SYS says local, but line 2 names an open socket - the caller is "
                 "on standard input/output\r\n") != std::string::npos,
        c.warned)
        << log;
  }
}

// An editor that saved DOOR32.SYS as UTF-8 put a byte-order mark in front of
// the comm type; the socket is still the caller's line.
TEST(StartUpScenario, Door32SysBehindAByteOrderMark) {
  DoorScenario s;
  s.config.dropFileType = 3;
  s.WriteConfig();
  // The "2" is a literal of its own because a hex escape takes in each hex digit that follows:
  // "\xBF2" would be read as one escape.
  s.WriteLines("door32.sys", {"\xEF\xBB\xBF"
                              "2",
                              "5", "0", "Cool BBS", "7", "Ann Lee", "", "20", "30", "1", "2"});
  StartedDoor d(s, {});
  ASSERT_EQ(d.exit_code, -1);
  const auto request = LineRequest(d.door.state);
  EXPECT_EQ(request.kind, Kind::kSocket);
  EXPECT_EQ(request.socket_handle, 5);
}

TEST(StartUpScenario, HandedOverSocketIsRemoteEvenOnPortZero) {
  DoorScenario s;
  s.WriteConfig();
  // COM0 at 0 baud describes a local caller. The handle from /H:4 outweighs that, and the request
  // carries port 1 and a speed above zero.
  s.WriteLines("DORINFO1.DEF", {"BBS", "S", "O", "COM0", "0 BAUD", "0", "ANN", "LEE", "X", "1", "10", "30"});
  StartedDoor d(s, {"/H:4"});
  ASSERT_EQ(d.exit_code, -1);
  const auto request = LineRequest(d.door.state);
  EXPECT_EQ(request.kind, Kind::kSocket);
  EXPECT_EQ(request.socket_handle, 4);
  EXPECT_EQ(request.port, 1);
  EXPECT_GT(request.speed, 0);
}

TEST(StartUpScenario, ControlFilesDecideSoundHoursAndVip) {
  // Four flags that the control files and the Scroll Lock key set during the start-up. Each row
  // gives the full set, starting from sound on and the rest off.
  struct Case {
    const char* name;
    std::function<void(DoorScenario&)> prepare;
    bool soundOn, quiet, ignoreHours, vip;
  };
  const auto vip_lines = [](int caller_line) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 30; ++i)
      lines.push_back(i == caller_line ? "john SMITH" : "Someone " + std::to_string(i));
    return lines;
  };
  const Case cases[] = {
      {"no control files", [](DoorScenario&) {}, true, false, false, false},
      {"quiet user",
       [](DoorScenario& s) {
         std::vector<std::uint8_t> bytes;
         // Fills the table to its exact record count, as another size would be refused. The caller
         // is in the sixth record and the others are blank, so the search has to go past free
         // ones.
         for (std::size_t i = 0; i < kNoPageRecordCount; ++i) {
           const auto record = WriteNoPageRecord(NewNoPageRecord(i == 5 ? "john smith" : ""));
           bytes.insert(bytes.end(), record.begin(), record.end());
         }
         s.host().WriteFile("NoPage.Cfg", bytes);
       },
       false, true, false, false},
      {"page status 2", [](DoorScenario& s) { s.host().WriteTextFile("PAGESTAT.RA", "2\r\n"); }, false, false,
       false, false},
      {"page status 23 counts its first digit",
       [](DoorScenario& s) { s.host().WriteTextFile("PageStat.Ra", "23"); }, false, false, false, false},
      {"page status 3", [](DoorScenario& s) { s.host().WriteTextFile("PageStat.Ra", "3\n"); }, true, false,
       true, false},
      {"empty page status", [](DoorScenario& s) { s.host().WriteTextFile("PageStat.Ra", ""); }, true, false,
       false, false},
      {"scroll lock", [](DoorScenario& s) { s.host().keyboard().set_scroll_lock(true); }, false, false, false,
       false},
      {"VIP on line 25", [&](DoorScenario& s) { s.WriteLines("VIP.CTL", vip_lines(25)); }, true, false, false,
       true},
      {"VIP on line 26 does not count", [&](DoorScenario& s) { s.WriteLines("VIP.CTL", vip_lines(26)); },
       true, false, false, false},
      {"garbage control files",
       [](DoorScenario& s) {
         std::string junk;
         // 37 is odd, so the values (0, 37, 74 and so on) run through all 256 byte values before
         // they repeat. Neither text file may crash the start-up or switch anything.
         for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 37) & 0xFF);
         s.host().WriteTextFile("PageStat.Ra", junk);
         s.host().WriteTextFile("Vip.Ctl", junk);
         // The size is right, so this gets past the size check and the records themselves have to
         // be read: names of 0xFF bytes must match nobody.
         s.host().WriteFile("NoPage.Cfg", std::vector<std::uint8_t>(kNoPageFileSize, 0xFF));
       },
       true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorScenario s;
    s.WriteConfig();
    s.WriteDorinfo();
    c.prepare(s);
    StartedDoor d(s, {});
    ASSERT_EQ(d.exit_code, -1);
    const auto& st = d.door.state;
    EXPECT_EQ(st.soundOn, c.soundOn);
    EXPECT_EQ(st.quietUser, c.quiet);
    EXPECT_EQ(st.ignoreHours, c.ignoreHours);
    EXPECT_EQ(st.vipUser, c.vip);
  }
}

// Blank records in NoPage.Cfg and the unused lines of Vip.Ctl mean "free". If they were compared
// as names, a caller with an empty name would match them and be taken for quiet or VIP.
TEST(StartUpScenario, FreeQuietAndVipSlotsNeverMatchACallerWithoutAName) {
  DoorScenario s;
  s.WriteConfig();
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < kNoPageRecordCount; ++i) {
    const auto record = WriteNoPageRecord(NewNoPageRecord(i == 0 ? "Someone" : ""));
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  s.host().WriteFile("NoPage.Cfg", bytes);
  s.WriteLines("Vip.Ctl", {"Someone"});
  StartedDoor local(s, {"/L"});
  ASSERT_EQ(local.exit_code, -1);
  EXPECT_FALSE(local.door.state.quietUser);
  EXPECT_TRUE(local.door.state.soundOn);
  EXPECT_FALSE(local.door.state.vipUser);

  // The file ends after five lines, before the caller's name, so the name stays empty and the
  // start-up still goes through.
  s.WriteLines("DORINFO1.DEF", {"BBS", "S", "O", "COM1", "2400"});
  StartedDoor nameless(s, {});
  ASSERT_EQ(nameless.exit_code, -1);
  EXPECT_FALSE(nameless.door.state.quietUser);
  EXPECT_FALSE(nameless.door.state.vipUser);
}

TEST(StartUpScenario, CallerEventsCarryTheStampTagAndName) {
  DoorScenario s;
  s.WriteConfig();
  s.WriteDorinfo();
  {
    // The inner block ends the door before the log is read back.
    StartedDoor d(s, {});
    ASSERT_EQ(d.exit_code, -1);
    // The text is joined straight to the name, so the caller of this function supplies the leading
    // space, or the "'s" as below. LogLine writes its text as given, with neither stamp nor tag.
    LogCallerEvent(d.door, " entered this reason for chat:");
    LogLine(d.door, ": I need help");
    LogCallerEvent(d.door, "'s page was not answered");
  }
  // There is no "Executed" line because the start-up alone does not write it; the header is there
  // because the log is new.
  const std::vector<std::string> expected = {
      "Velmora v3.80 Logfile created on 05-Mar at 09:07:03",
      std::string(79, '\xDF'),
      "",
      "> 05-Mar 09:07:03 Vel\xFE John Smith entered this reason for chat:",
      ": I need help",
      "> 05-Mar 09:07:03 Vel\xFE John Smith's page was not answered",
  };
  EXPECT_EQ(LogLines(s.Log()), expected);
}

TEST(StartUpScenario, PageTuneChoice) {
  struct Case {
    const char* name;
    std::function<void(DoorScenario&)> prepare;
    bool vip;
    std::string tune;
  };
  // A random tune goes first, then the VIP tune, then the regular one. Once Random.Cfg exists but
  // yields no tune, the choice drops to the regular tune and skips VIP.VEL even for a VIP caller.
  const Case cases[] = {
      {"regular tune", [](DoorScenario&) {}, false, "PAGE.VEL"},
      {"VIP tune", [](DoorScenario& s) { s.host().WriteTextFile("VIP.VEL", "x"); }, true, "VIP.VEL"},
      {"VIP without its tune gets the regular one", [](DoorScenario&) {}, true, "PAGE.VEL"},
      {"random tune beats the VIP tune",
       [](DoorScenario& s) {
         s.host().WriteTextFile("VIP.VEL", "x");
         s.host().WriteTextFile("cfg/random.cfg", "ALARM.VEL\r\n");
         s.host().WriteTextFile("cfg/ALARM.VEL", "x");
       },
       true, "cfg\\ALARM.VEL"},
      {"empty Random.Cfg falls back to the regular tune, not the VIP one",
       [](DoorScenario& s) {
         s.host().WriteTextFile("VIP.VEL", "x");
         s.host().WriteTextFile("cfg/Random.Cfg", "");
       },
       true, "PAGE.VEL"},
      {"missing random entry falls back",
       [](DoorScenario& s) { s.host().WriteTextFile("cfg/Random.Cfg", "GONE.VEL\r\n"); }, false, "PAGE.VEL"},
      {"regular tune in the configuration directory",
       [](DoorScenario& s) {
         // The scenario comes with a PAGE.VEL in the working directory. It has to go, or the
         // search would stop there and never reach the other directory.
         std::filesystem::remove(s.host().HostPathOf("PAGE.VEL"));
         s.host().WriteTextFile("cfg/page.vel", "x");
       },
       false, "cfg\\PAGE.VEL"},
      {"regular tune in the drop directory",
       [](DoorScenario& s) {
         std::filesystem::remove(s.host().HostPathOf("PAGE.VEL"));
         s.host().WriteTextFile("node/PAGE.VEL", "x");
       },
       false, "NODE\\PAGE.VEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorScenario s;
    // Keeps the working, configuration and drop directories apart, so the path found tells where a
    // tune came from: "cfg\" is spelled as VEL has it, "NODE\" is upper-cased like any /D: path.
    s.host().env().Set("VEL", "cfg");
    s.WriteConfig("cfg/Velmora.Cfg");
    s.WriteDorinfo("node/");
    // The VIP list belongs in the drop directory, next to the drop file.
    if (c.vip) s.WriteLines("node/Vip.Ctl", {"John Smith"});
    c.prepare(s);
    StartedDoor d(s, {"/D:node"});
    ASSERT_EQ(d.exit_code, -1);
    EXPECT_EQ(d.door.state.pageTunePath, c.tune);
  }
}

TEST(StartUpScenario, RandomTuneIsLogged) {
  DoorScenario s;
  s.WriteConfig();
  s.WriteDorinfo();
  s.WriteLines("Random.Cfg", {"alarm.vel"});
  s.host().WriteTextFile("alarm.vel", "x");
  s.host().keyboard().Key(27);
  EXPECT_EQ(s.Run({"/F"}), 0);
  const auto lines = UnstampedLogLines(s.Log());
  // The seven lines of a first run with a forced chat, plus one for the tune. It follows the
  // "Executed" line at index 3, hence index 4, and names the tune upper-cased.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], kStamp + " Vel\xFE Random PageTune Selected : ALARM.VEL");
}

TEST(StartUpScenario, CodesInConfiguredTextsAndPathsAreExpandedOnce) {
  DoorScenario s;
  s.config.logFile = "NODE*N.LOG";
  s.config.externalEditor = "EDIT.EXE *N *M   ";
  s.WriteConfig();
  s.WriteDorinfo();
  StartedDoor d(s, {"/N:2"});
  ASSERT_EQ(d.exit_code, -1);
  // The path is expanded before the log is opened: *N becomes 2, and the file check at the end
  // finds the log under that name.
  EXPECT_EQ(d.door.config.logFile, "NODE2.LOG");
  // A command line keeps its codes until it runs, when they are expanded word by word.
  EXPECT_EQ(d.door.config.externalEditor, "EDIT.EXE *N *M   ");
  // The greeting takes the first name from the drop file, so the codes have to be expanded after
  // that file is read.
  EXPECT_EQ(d.door.config.greetingString, "Hey John, What's up?");
  // 09:07 with the default hours 12:00 to 22:00.
  EXPECT_EQ(d.door.config.pageTimeString, "The SysOp Will Next Be Available From 12:00 To 22:00.");
  EXPECT_TRUE(s.host().FileExists("NODE2.LOG"));
}

TEST(StartUpScenario, ChatColoursFollowTheTopWindowSetting) {
  for (const bool top : {true, false}) {
    SCOPED_TRACE(top);
    DoorScenario s;
    s.config.chatInTopWindow = top;
    s.config.colourSysPunctuation = 2;
    s.config.colourUsrPunctuation = 3;
    s.WriteConfig();
    s.WriteDorinfo();
    StartedDoor d(s, {});
    ASSERT_EQ(d.exit_code, -1);
    const auto& st = d.door.state;
    // Index 0 is the punctuation colour, 2 for the SysOp and 3 for the caller. With the setting
    // on, the top window gets 2 and the bottom one 3; with it off they change places, and so does
    // the owner.
    EXPECT_EQ(st.topColours.colours[0], top ? 2 : 3);
    EXPECT_EQ(st.bottomColours.colours[0], top ? 3 : 2);
    EXPECT_EQ(st.topOwner, top ? WindowOwner::kSysop : WindowOwner::kCaller);
  }
}

TEST(StartUpScenario, MacrosFillTheTableFromTheFirstEntry) {
  DoorScenario s;
  s.WriteConfig();
  s.WriteDorinfo();
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < kMacroRecordCount; ++i) {
    MacroEntry entry = NewMacroEntry(7);
    // The two used entries lie at 3 and 90 with free ones around them. Loading moves them up to 0
    // and 1 in their order, and the table keeps its full length with free entries behind.
    if (i == 3) entry.keyword = "HI";
    if (i == 90) entry.keyword = "BYE";
    const auto record = WriteMacroEntry(entry);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  s.host().WriteFile("MACRO.CFG", bytes);
  StartedDoor d(s, {});
  ASSERT_EQ(d.exit_code, -1);
  const auto& st = d.door.state;
  EXPECT_TRUE(st.macrosLoaded);
  ASSERT_EQ(st.macros.size(), kMacroRecordCount);
  EXPECT_EQ(st.macros[0].keyword, "HI");
  EXPECT_EQ(st.macros[1].keyword, "BYE");
  EXPECT_TRUE(st.macros[2].keyword.empty());
}

// Without Macro.Cfg the door pages with no macro table, yet its chat has
// every slot free: a Macro.Cfg the SysOp makes during the call (here from
// his shell) takes the macro the caller then defines.
TEST(StartUpScenario, AMacroFileMadeDuringTheCallTakesTheCallersNewMacro) {
  DoorScenario s;
  s.config.viewMacros = true;
  s.config.createMacros = true;
  s.WriteConfig();
  s.WriteDorinfo();
  auto& t = s.host();
  // A complete file of free records, prepared now because the scripted shell writes it in one go
  // during the call.
  std::vector<std::uint8_t> free_records;
  for (std::size_t i = 0; i < kMacroRecordCount; ++i) {
    const auto record = WriteMacroEntry(NewMacroEntry(7));
    free_records.insert(free_records.end(), record.begin(), record.end());
  }
  // Stands in for the shell: it reports success and, while it "runs", creates the Macro.Cfg that
  // was absent at the start-up.
  t.processes().Script(platform::ProcessResult{true, 0, 0},
                       [&](const platform::testing::RecordingProcessRunner::Call&) {
                         t.WriteFile("Macro.Cfg", free_records);
                       });
  t.keyboard().Alt('J');
  // The caller types once the chat is back from the shell.
  t.Pause(1000);
  // The pauses send the answers one by one, so each reaches the door after the step before it. The
  // whole dialogue is queued before the run begins.
  for (const char* typed : {"\x0c", "y", "brb\r", "be right back\r", "0\r14\r", "\r"}) {
    t.Pause(100);
    t.caller().Send(typed);
  }
  t.Pause(100);
  t.keyboard().Key(27);
  EXPECT_EQ(s.Run({"/F"}), 0);
  // Makes sure the shell really ran; otherwise the file would never have been created and the
  // checks below would mean nothing.
  ASSERT_EQ(t.processes().calls().size(), 1u);
  const auto after = t.ReadFile("Macro.Cfg").value();
  // The size must not change: the new macro replaces a free record instead of being added at the
  // end.
  ASSERT_EQ(after.size(), free_records.size());
  const MacroEntry first = ReadMacroEntry(std::span(after).first(kMacroRecordSize));
  // The keyword is stored upper-cased although "brb" was typed, while the replacement keeps its
  // case.
  EXPECT_EQ(first.keyword, "BRB");
  EXPECT_EQ(first.replacement, "be right back");
}

// A RemoteAccess caller with a drop file and a valid EXITINFO.BBS.
void RemoteAccessCall(DoorScenario& s) {
  // Set before WriteConfig, which stores the settings as they are at that time. Call this before
  // the door is started.
  s.config.remoteAccessMode = true;
  s.WriteConfig();
  s.WriteDorinfo();
  s.WriteExitInfo("", kExitInfoSize);
}

TEST(StartUpScenario, ExitInfoUpdatesAndUserOnGoToTheFiles) {
  DoorScenario s;
  RemoteAccessCall(s);
  // Three records of 214 bytes, filled with a value other than zero so that a write to the wrong
  // place or the wrong record shows.
  std::vector<std::uint8_t> user_on(3 * 214, 0x41);
  s.host().WriteFile("USERON.BBS", user_on);
  StartedDoor d(s, {});
  ASSERT_EQ(d.exit_code, -1);
  // A reference to the record in memory; the file changes only when WriteExitInfo is called.
  auto& record = d.door.exitInfo.record();
  record.wantsChat = true;
  record.numberOfPages = 2;
  WriteExitInfo(d.door);
  MarkWantsChat(d.door);
  const auto exit_info = *s.host().ReadFile("EXITINFO.BBS");
  EXPECT_EQ(exit_info[1317], 1);
  EXPECT_EQ(exit_info[1303], 2);
  // Node 1 owns the first record. At offset 102 one bit is set and the others are kept: 0x41 with
  // 0x02 added gives 0x43. The rest of the file must stay as it was.
  user_on[102] = 0x43;
  EXPECT_EQ(*s.host().ReadFile("USERON.BBS"), user_on);
}

TEST(StartUpScenario, ShortUserOnIsLeftAlone) {
  DoorScenario s;
  RemoteAccessCall(s);
  // 50 bytes end before offset 102, so there is no place for the flag. The file must be neither
  // changed nor made longer.
  const std::vector<std::uint8_t> user_on(50, 0);
  s.host().WriteFile("UserOn.BBS", user_on);
  StartedDoor d(s, {});
  ASSERT_EQ(d.exit_code, -1);
  MarkWantsChat(d.door);
  EXPECT_EQ(*s.host().ReadFile("UserOn.BBS"), user_on);
}

TEST(StartUpScenario, RunTimeErrorEndsWithItsReport) {
  DoorScenario s;
  s.config.remoteAccessMode = true;
  s.WriteConfig();
  s.WriteDorinfo();
  // A running program is never opened for writing.
  std::filesystem::create_symlink("/proc/self/exe", s.host().HostPathOf("EXITINFO.BBS"));
  const int code = s.Run({});
  // The number depends on the error the host reports, so the test asks for any code but zero and
  // then looks for that same code in the message.
  EXPECT_NE(code, 0);
  const auto messages = s.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("Runtime error " + std::to_string(code) + " (")) << messages[0];
  // EXITINFO.BBS is opened before the log's step, so an error there leaves no log behind.
  EXPECT_FALSE(s.host().FileExists("VELMORA.LOG"));
}

}  // namespace
}  // namespace vel::door::testing
