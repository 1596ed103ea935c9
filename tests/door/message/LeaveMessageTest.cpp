// The leave-a-message flow through the test host: the question, MsgInf, the
// editor run for the caller, the posting read back as another BBS program
// reads the base, EXITINFO.BBS, the closing screen and exit code 6.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "MessageDoor.h"
#include "door/DoorScenario.h"
#include "tests/support/CallerTerminal.h"

namespace vel::door::testing {
namespace {

using platform::ProcessResult;
using platform::testing::RecordingProcessRunner;

const std::string kQuestion = "Would You Like To Leave The SysOp A Message? (Y/n) : ";
// Expected in front of a Hudson text, where the program's name travels inside the message. A JAM
// message carries it in subfield 7 instead, so the JAM expectation leaves this line out. "P" is no
// hex digit, so the escape ends after 01.
const std::string kPid = "\x01PID: Velmora v3.80\r";
// Expected after the body in either kind of base. Lines end in a bare \r, as they do in the stored
// text.
const std::string kTear = "--- Velmora v3.80\r * Origin: The Board, Springfield\r";

// The scripted editor writes this text as MSGTMP.
RecordingProcessRunner::Child WritesText(MessageDoor& d, const std::string& text,
                                         const std::string& name = "MSGTMP") {
  // The child runs only later, inside Leave, when the caller's temporary strings are gone: text
  // and name are therefore copied. d is held by reference and must outlive the script.
  return [&d, text, name](const RecordingProcessRunner::Call&) { d.t.WriteTextFile(name, text); };
}

// All keys are queued before the flow starts, and the side that stays silent gets an empty string.
// How far the flow got is read from its traces: the question on the caller's screen, MsgInf on
// disk and the number of programs started.
TEST(LeaveMessage, TheQuestionTakesOnlyYOrNFromEitherSide) {
  struct Case {
    const char* name;
    int mode;
    std::string caller_keys;
    std::string local_keys;
    int exit_code;  // -1: the flow returned
  };
  // The keys in front of the deciding one must neither answer nor end the question: Enter, a
  // digit, a blank and even ESC are passed over until the n or Y arrives. Mode 0 goes straight to
  // the editor, so it ends with 6 without a key.
  const Case cases[] = {
      {"Y from the caller", 1, "Y", "", 6},
      {"y from the caller", 1, "y", "", 6},
      {"N from the caller", 1, "N", "", -1},
      {"n after Enter and other keys", 1, "\r\rx5 q\033n", "", -1},
      {"Y after Enter and other keys", 1, "\rok?Y", "", 6},
      {"Y from the SysOp's keyboard", 1, "", "Y", 6},
      {"N from the SysOp's keyboard", 1, "", "n", -1},
      {"mode 0 asks nothing", 0, "", "", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageDoor d;
    d.UseExternalEditor();
    d.t.caller().Send(c.caller_keys);
    d.t.keyboard().Type(c.local_keys);
    EXPECT_EQ(d.Leave(c.mode), c.exit_code);
    const std::string shown = d.CallerText();
    EXPECT_EQ(shown.find(kQuestion) != std::string::npos, c.mode == 1) << shown;
    // MsgInf is written only once a message is really going to be taken, so after an N neither the
    // file nor an editor run may be found.
    EXPECT_EQ(d.t.FileExists("MsgInf"), c.exit_code == 6);
    EXPECT_EQ(d.t.processes().calls().size(), c.exit_code == 6 ? 1u : 0u);
  }
}

// Paging offers the flow only to callers with ANSI; one without who gets
// there all the same sees plain text from the question to the closing screen.
TEST(LeaveMessage, ACallerWithoutAnsiGetsNoColourOrCursorCodes) {
  // No external editor is set, so the one string feeds two readers in turn: Y answers the
  // question, then the door's own editor takes "hello" and saves at "/S".
  MessageDoor d;
  d.door.state.caller.ansi = false;
  d.t.caller().Send("Yhello\r/S\r");
  EXPECT_EQ(d.Leave(1), 6);
  const std::string& sent = d.t.caller().transmitted();
  // ANSI colour and cursor sequences start with ESC, so the absence of that one byte from
  // everything transmitted covers them all.
  EXPECT_EQ(sent.find('\033'), std::string::npos) << sent;
  EXPECT_NE(sent.find(kQuestion), std::string::npos);
  EXPECT_NE(sent.find("Thank you for using Velmora v3.80"), std::string::npos);
  EXPECT_EQ(d.HudsonMessages().size(), 1u);
}

// The x is no answer, so the question is still open when the carrier drops. The call must then end
// with the lost carrier's 7, not the 6 of a finished message flow, and without starting the
// editor.
TEST(LeaveMessage, CarrierLostDuringTheQuestionEndsTheCall) {
  MessageDoor d;
  d.UseExternalEditor();
  d.t.caller().Send("x").Pause(1000).DropCarrier();
  EXPECT_EQ(d.Leave(1), 7);
  EXPECT_TRUE(d.t.processes().calls().empty());
}

// The expected file has one CRLF line each for the sender, the receiver and the subject, then an
// empty line and "SysOp Mail". aliasUsage decides the receiver: "system operator" without it, "big
// boss" with it.
TEST(LeaveMessage, MsgInfTellsTheEditorWhoWritesToWhomAboutWhat) {
  struct Case {
    bool alias_usage;
    std::string receiver;
  };
  for (const Case& c : {Case{false, "system operator"}, Case{true, "big boss"}}) {
    SCOPED_TRACE(c.receiver);
    MessageDoor d;
    d.UseExternalEditor();
    d.door.config.aliasUsage = c.alias_usage;
    // Stays empty if the editor is never run, and the comparison below then fails instead of
    // matching some leftover value.
    std::optional<std::string> seen_by_editor;
    // MsgInf is read from within the child, because what counts is what lies on disk while the
    // editor runs, not what is there after the flow.
    d.t.processes().Script(ProcessResult{true, 0, 0}, [&](const RecordingProcessRunner::Call&) {
      seen_by_editor = d.t.ReadTextFile("MsgInf");
    });
    EXPECT_EQ(d.Leave(0), 6);
    EXPECT_EQ(seen_by_editor, "John Smith\r\n" + c.receiver + "\r\nNeed help\r\n\r\nSysOp Mail\r\n");
  }
}

TEST(LeaveMessage, TheEditorRunsForTheCallerAndItsTextIsPostedToTheBase) {
  for (bool jam : {false, true}) {
    SCOPED_TRACE(jam ? "JAM" : "Hudson");
    MessageDoor d;
    if (jam) d.UseJam();
    // The markers are replaced even inside an argument: *N arrives as "3" and "/speed=*B" as
    // "/speed=14400", while MSGTMP passes unchanged. The argv check below expects exactly these
    // four entries.
    d.UseExternalEditor(" *N MSGTMP /speed=*B");
    d.t.processes().Script(ProcessResult{true, 0, 0}, WritesText(d, "Hello SysOp\r\n\r\nCall me back.\r\n"));
    EXPECT_EQ(d.Leave(0), 6);

    ASSERT_EQ(d.t.processes().calls().size(), 1u);
    const auto& call = d.t.processes().calls()[0];
    EXPECT_EQ(call.argv, (std::vector<std::string>{d.EditorPath(), "3", "MSGTMP", "/speed=14400"}));
    // The editor talks to the caller directly, so it gets the caller's descriptor, 7 here, for
    // both input and output. The door must take the line back exactly once afterwards, or its
    // closing screen could not use it properly.
    EXPECT_EQ(call.console, platform::ChildConsole::kCallersLine);
    EXPECT_EQ(call.line.in_fd, 7);
    EXPECT_EQ(call.line.out_fd, 7);
    EXPECT_EQ(d.t.caller().returned_count(), 1);
    // The editor is given MSGTMP as a relative name, so its text lands where the door looks only
    // if both work in the same directory.
    EXPECT_TRUE(call.working_dir.empty() || call.working_dir == d.t.dir()) << call.working_dir;
    EXPECT_NE(d.CallerText().find("Swapping Out For External Message Editor.. "), std::string::npos);
    // A posted text has to go, otherwise the next call would find it as a leftover.
    EXPECT_FALSE(d.t.FileExists("MSGTMP"));

    // The editor's CRLF becomes a bare \r on posting. The empty line survives as the second of two
    // adjacent \r.
    const std::string text = "Hello SysOp\r\rCall me back.\r";
    if (jam) {
      const auto messages = d.JamMessages();
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].Subfield(2), "John Smith");
      EXPECT_EQ(messages[0].Subfield(3), "System Operator");
      EXPECT_EQ(messages[0].Subfield(6), "Need help");
      EXPECT_EQ(messages[0].Subfield(7), "Velmora v3.80");
      // Only this one bit is tested here, whereas the Hudson branch compares the whole attribute,
      // 64 + 8 = 72.
      EXPECT_EQ(messages[0].attribute & 4, 4u);
      EXPECT_EQ(messages[0].text, text + kTear);
    } else {
      const auto messages = d.HudsonMessages();
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].from, "John Smith");
      EXPECT_EQ(messages[0].to, "System Operator");
      EXPECT_EQ(messages[0].subject, "Need help");
      EXPECT_EQ(messages[0].attribute, 64 + 8);
      EXPECT_EQ(messages[0].board, 5);
      EXPECT_EQ(messages[0].date, "06-01-98");
      EXPECT_EQ(messages[0].text, kPid + text + kTear);
    }
  }
}

// The count in EXITINFO.BBS goes up once per posted text, not once per call: two texts give 2. A
// local session posts both texts as well but must leave the file as it was, byte for byte.
TEST(LeaveMessage, EveryMessageIsCountedInExitInfoOfARemoteRemoteAccessCallOnly) {
  struct Case {
    const char* name;
    OpenDoor::Line line;
    std::uint16_t counted;
  };
  const Case cases[] = {{"remote RemoteAccess caller", OpenDoor::Line::kRemote, 2},
                        {"local session", OpenDoor::Line::kLocal, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageDoor d(c.line);
    d.AttachExitInfo();
    d.UseExternalEditor();
    // One editor run leaves two texts, MSGTMP and MSGTMP2, and each becomes a message of its own.
    d.t.processes().Script(ProcessResult{true, 0, 0}, [&d](const RecordingProcessRunner::Call&) {
      d.t.WriteTextFile("MSGTMP", "first\r\n");
      d.t.WriteTextFile("MSGTMP2", "second\r\n");
    });
    const auto before = d.t.ReadFile("EXITINFO.BBS");
    EXPECT_EQ(d.Leave(0), 6);
    EXPECT_EQ(d.HudsonMessages().size(), 2u);
    EXPECT_EQ(d.MessagesPostedOnDisk(), c.counted);
    if (c.counted == 0) {
      EXPECT_EQ(d.t.ReadFile("EXITINFO.BBS"), before);
    }
  }
}

TEST(LeaveMessage, EndsWithTheClosingScreenExitSixAndNoExitLine) {
  MessageDoor d;
  d.UseExternalEditor();
  d.t.processes().Script(ProcessResult{true, 0, 0}, WritesText(d, "Hi\r\n"));
  std::string closing_row;
  // The closing screen is cleared before Leave returns, so its row has to be caught while the door
  // waits. The hook runs after a clock advance and keeps the first row it reads: the thanks must
  // already stand there at the first wait.
  d.t.clock().set_after_advance([&] {
    if (closing_row.empty()) closing_row = d.t.screen().RowText(2);
  });
  const std::int64_t start = d.t.clock().MonotonicMs();
  EXPECT_EQ(d.Leave(0), 6);
  EXPECT_GE(d.t.clock().MonotonicMs() - start, 500);
  // The row is padded to 80 columns; the expected text fills its first 33.
  EXPECT_EQ(closing_row.substr(0, 33), "Thank you for using Velmora v3.80");
  const std::string shown = d.CallerText();
  // Searching for both lines as one string also fixes their order and the empty line between them.
  EXPECT_NE(shown.find("Thank you for using Velmora v3.80\r\n\r\nNow Returning To The Board\r\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(d.Log().find("exited"), std::string::npos) << d.Log();
  EXPECT_FALSE(d.door.state.logOpen);
  EXPECT_TRUE(d.t.screen().blink());
  EXPECT_EQ(d.t.screen().RowText(2), std::string(80, ' '));
  EXPECT_EQ(d.t.caller().release_count(), 1);
}

// A text left by an earlier call would be posted under this caller's name,
// and one that could not be posted would be lost: both are kept aside under
// a name no posting picks up, and the log says where.
TEST(LeaveMessage, TextsNotPostedForThisCallerAreKeptAsideAndLogged) {
  // Each case sets up the directory, lets the editor leave a text, and then follows the kept name
  // from the log to the file. console is left empty where a message is posted; calling it there
  // would throw, so it is used only in the branch without posted_text.
  struct Case {
    const char* name;
    std::function<void(MessageDoor&)> prepare;
    std::string edited;  // what the editor leaves
    std::string logged;  // followed by the kept name
    std::string kept_text;
    std::optional<std::string> posted_text;
    std::function<std::string(const MessageDoor&)>
        console;  // the local console's line when nothing was posted
  };
  // In the first case the editor writes MSGTMP anew, so the earlier text survives only if it was
  // moved away before the editor ran. The last case holds nothing but a three-byte UTF-8 mark: the
  // file is not zero bytes long, yet it counts as empty.
  const std::vector<Case> cases = {
      {"a leftover from an earlier call",
       [](MessageDoor& d) { d.t.WriteTextFile("MSGTMP", "an earlier caller's text\r\n"); },
       "my text\r\n",
       "Message text MSGTMP left by an earlier call kept as ",
       "an earlier caller's text\r\n",
       "my text\r",
       {}},
      {"a damaged base", [](MessageDoor& d) { d.t.WriteTextFile("msg/msginfo.bbs", "short"); }, "my text\r\n",
       "Message text MSGTMP not posted (status 5000), kept as ", "my text\r\n", std::nullopt,
       [](const MessageDoor& d) { return "\xFA Unable to open msg base: H005" + d.BaseDir() + "\\"; }},
      {"an empty text saved as UTF-8", [](MessageDoor&) {}, "\xEF\xBB\xBF",
       "Message text MSGTMP not posted (empty), kept as ", "\xEF\xBB\xBF", std::nullopt,
       [](const MessageDoor&) { return std::string("\xFA Empty msg text file not posted: MSGTMP"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageDoor d;
    d.UseExternalEditor();
    c.prepare(d);
    d.t.processes().Script(ProcessResult{true, 0, 0}, WritesText(d, c.edited));
    EXPECT_EQ(d.Leave(0), 6);
    const std::string log = d.Log();
    const auto at = log.find(c.logged);
    ASSERT_NE(at, std::string::npos) << log;
    // The kept name is 35 characters long: "Unposted-" is 9, the date, a hyphen and a six-digit
    // time are 15, and "-MSGTMP.txt" is 11. The check below pins the first 20 and the last 11,
    // leaving four open.
    const std::string kept = log.substr(at + c.logged.size(), 35);
    EXPECT_TRUE(kept.starts_with("Unposted-19980601-12") && kept.ends_with("-MSGTMP.txt")) << kept;
    // Opening the file by the name taken from the log proves that the log points at the file that
    // really exists.
    EXPECT_EQ(d.t.ReadTextFile(kept), c.kept_text);
    if (c.posted_text) {
      const auto messages = d.HudsonMessages();
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, kPid + *c.posted_text + kTear);
    } else {
      EXPECT_NE(d.t.console().transcript().find(c.console(d)), std::string::npos)
          << d.t.console().transcript();
      EXPECT_TRUE(d.HudsonMessages().empty());
    }
  }
}

// The caller reads "Thank you" next: a text that did not reach the base is
// told first, on both screens, and left there long enough to read.
TEST(LeaveMessage, TheCallerIsToldWhenHisTextWasNotPosted) {
  const std::string kFailed = "Your Message Could Not Be Posted, It Is Kept For The SysOp.";
  const std::string kEmpty = "Your Message Was Empty, Nothing Was Posted.";
  struct Case {
    const char* name;
    std::string edited;
    bool damaged_base;
    std::string notice;  // empty: none
  };
  const std::vector<Case> cases = {
      {"posted", "my text\r\n", false, ""},
      {"a damaged base", "my text\r\n", true, kFailed},
      {"an empty text", "\xEF\xBB\xBF", false, kEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageDoor d;
    d.UseExternalEditor();
    if (c.damaged_base) d.t.WriteTextFile("msg/msginfo.bbs", "short");
    d.t.processes().Script(ProcessResult{true, 0, 0}, WritesText(d, c.edited));
    // Both screens as they stand once the notice has gone out and the door waits.
    std::optional<CallerTerminal> caller_screen;
    std::vector<std::string> local_rows;
    std::int64_t shown_from_ms = -1;
    // The last moment at which the notice had not yet gone out; the hook moves it forward until
    // the notice appears.
    std::int64_t before_ms = d.t.clock().MonotonicMs();
    // The hook sees the clock only after an advance. If the notice goes out at 5000 and the door
    // waits 2000 in one step, before_ms is 5000 and shown_from_ms 7000. A wait cut into smaller
    // steps would be measured by its first step only, and the 2000 check would fail.
    d.t.clock().set_after_advance([&] {
      if (shown_from_ms >= 0 || c.notice.empty()) return;
      if (d.CallerText().find(c.notice) == std::string::npos) {
        before_ms = d.t.clock().MonotonicMs();
        return;
      }
      shown_from_ms = d.t.clock().MonotonicMs();
      caller_screen.emplace();
      // Replaying everything sent so far gives the screen as the caller sees it, so a notice
      // already wiped or overwritten would not be found.
      caller_screen->Receive(d.t.caller().transmitted());
      for (int y = 1; y <= platform::kScreenHeight; ++y) local_rows.push_back(d.t.screen().RowText(y));
    });
    EXPECT_EQ(d.Leave(0), 6);
    const std::int64_t ended_ms = d.t.clock().MonotonicMs();
    const std::string shown = d.CallerText();
    EXPECT_EQ(shown.find(kFailed) != std::string::npos, c.notice == kFailed) << shown;
    EXPECT_EQ(shown.find(kEmpty) != std::string::npos, c.notice == kEmpty) << shown;
    if (c.notice.empty()) continue;
    // Without a capture local_rows is empty too, so the test must stop here before the rows are
    // indexed.
    ASSERT_TRUE(caller_screen);
    const auto has_row = [&](auto row_of) {
      for (int y = 1; y <= platform::kScreenHeight; ++y) {
        // The notice must start in the first column, and the blank behind it shows that no older
        // text is left sticking to its end.
        if (row_of(y).starts_with(c.notice + " ")) return true;
      }
      return false;
    };
    EXPECT_TRUE(has_row([&](int y) { return caller_screen->RowText(y); }));
    // Screen rows count from 1, the vector from 0.
    EXPECT_TRUE(has_row([&](int y) { return local_rows[static_cast<std::size_t>(y - 1)]; }));
    EXPECT_LT(shown.find(c.notice), shown.find("Thank you for using"));
    // Two seconds of it, then the closing screen's half second.
    EXPECT_GE(shown_from_ms - before_ms, 2000);
    EXPECT_GE(ended_ms - shown_from_ms, 500);
  }
}

// No script is set, so no MSGTMP appears even when the editor can be run. In the second round the
// configured path stays but its file is gone. Either way the caller still gets the normal closing
// screen and exit code 6.
TEST(LeaveMessage, AnEditorThatLeavesNothingPostsNothing) {
  for (bool found : {true, false}) {
    SCOPED_TRACE(found ? "editor ran" : "editor missing");
    MessageDoor d;
    d.UseExternalEditor();
    if (!found) std::filesystem::remove(d.EditorPath());
    EXPECT_EQ(d.Leave(0), 6);
    EXPECT_TRUE(d.HudsonMessages().empty());
    EXPECT_NE(d.CallerText().find("Now Returning To The Board"), std::string::npos);
  }
}

}  // namespace
}  // namespace vel::door::testing
