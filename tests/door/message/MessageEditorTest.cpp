// The door's own message editor, for a door without an external editor:
// lines typed from either side, wrapped by words, listed, saved or aborted,
// and what the posting makes of them.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "MessageDoor.h"
#include "door/message/MessageEditor.h"

namespace vel::door::testing {
namespace {

// The posting puts this line before the typed text and kTear after it, so typing "one" is stored
// as kPid, "one\r", kTear. The origin in kTear is the originLine that MessageDoor configures.
const std::string kPid = "\x01PID: Velmora v3.80\r";
const std::string kTear = "--- Velmora v3.80\r * Origin: The Board, Springfield\r";

TEST(WrapLine, TheLastWordGoesOnToTheNextLine) {
  struct Case {
    std::string line;
    std::string kept;
    std::string carried;
  };
  // The split is at the last blank, which belongs to neither part. Without a blank the last
  // character alone is carried, so 15 characters become 14 and 1, and a single "x" leaves nothing
  // behind.
  const std::vector<Case> cases = {
      {"hello world", "hello", "world"},
      {"one two three!", "one two", "three!"},
      {"no-blank-at-all", "no-blank-at-al", "l"},
      {"ends in a blank ", "ends in a blank", ""},
      {" leading", "", "leading"},
      {"x", "", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const WrappedLine wrapped = WrapLine(c.line);
    EXPECT_EQ(wrapped.kept, c.kept);
    EXPECT_EQ(wrapped.carried, c.carried);
  }
}

TEST(MessageEditor, WhatTheCallerTypesIsWhatThePostingStores) {
  std::string words;
  for (int i = 0; words.size() < 100; ++i) words += "word" + std::to_string(i) + " ";
  // The line as typed is cut before the word that crosses column 75.
  const std::size_t cut = words.substr(0, 76).find_last_of(' ');
  const std::string first = words.substr(0, cut);
  const std::string rest = words.substr(cut + 1, words.size() - cut - 2);
  std::string hundred_lines;
  for (int i = 0; i < 100; ++i) hundred_lines += "line " + std::to_string(i) + "\r";
  std::string ninety_nine;
  for (int i = 0; i < 99; ++i) ninety_nine += "line " + std::to_string(i) + "\r";
  struct Case {
    const char* name;
    std::string keys;
    std::optional<std::string> text;  // nothing: no message
  };
  const std::vector<Case> cases = {
      {"three lines and save", "Hello SysOp\rthe door works\r\rbye\r/S\r",
       "Hello SysOp\rthe door works\r\rbye\r"},
      {"lower-case command with blanks", "one\r  /s \r", "one\r"},
      {"a line starting with % is text", "%Snew subject\r%TMallory\r%\r/S\r",
       "%Snew subject\r%TMallory\r%\r"},
      {"backspace and DEL",
       "Helx\blo\r12\x7F"
       "3\r/S\r",
       "Hello\r13\r"},
      {"backspace at the start of a line", "\b\bok\r/S\r", "ok\r"},
      {"a long line wraps by words", words.substr(0, words.size() - 1) + "\r/S\r",
       first + "\r" + rest + "\r"},
      {"cursor keys of the caller's terminal", "a\033[Ab\033OBc\r/S\r", "abc\r"},
      {"other commands are text", "/X\r/save\r/S\r", "/X\r/save\r"},
      {"listing and help do not change the text", "one\r/L\r/?\rtwo\r/S\r", "one\rtwo\r"},
      {"abort", "Hello\r/A\r", std::nullopt},
      {"saving nothing is refused, then abort", "/S\r/A\r", std::nullopt},
      {"at most 99 lines", hundred_lines + "/S\r", ninety_nine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageDoor d;
    d.t.caller().Send(c.keys);
    EXPECT_EQ(d.Leave(0), 6);
    EXPECT_TRUE(d.t.processes().calls().empty());
    EXPECT_FALSE(d.t.FileExists("MSGTMP"));
    const auto messages = d.HudsonMessages();
    if (!c.text) {
      EXPECT_TRUE(messages.empty());
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].subject, "Need help");
    EXPECT_EQ(messages[0].to, "System Operator");
    EXPECT_EQ(messages[0].text, kPid + *c.text + kTear);
  }
}

// The names of the texts kept aside in the door's directory.
std::vector<std::string> KeptTexts(const MessageDoor& d) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(d.t.dir())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("Unposted-")) names.push_back(name);
  }
  return names;
}

// A caller who hangs up in the middle of his message, or whose door the BBS
// ends, has not said to send it: nothing is posted, but every line he typed,
// the unfinished one too, is kept aside for the SysOp, and the log says where.
// The call ends as a lost carrier.
TEST(MessageEditor, ACallThatEndsInTheEditorKeepsTheTypedLines) {
  struct Case {
    const char* name;
    OpenDoor::Line line;
    std::function<void(MessageDoor&)> script;
    std::string kept;  // empty: nothing kept
  };
  const std::vector<Case> cases = {
      {"the caller hangs up", OpenDoor::Line::kRemote,
       [](MessageDoor& d) { d.t.caller().Send("Hello SysOp\r\rcall me ba").Pause(20000).DropCarrier(); },
       "Hello SysOp\r\n\r\ncall me ba\r\n"},
      {"the BBS's SIGHUP or SIGTERM", OpenDoor::Line::kRemote,
       [](MessageDoor& d) {
         d.t.caller().Send("one line\r");
         d.t.Pause(60000);
         d.t.termination().Request();
       },
       "one line\r\n"},
      {"SIGTERM in a local session", OpenDoor::Line::kLocal,
       [](MessageDoor& d) {
         d.t.keyboard().Type("typed at the console");
         d.t.Pause(1000);
         d.t.termination().Request();
       },
       "typed at the console\r\n"},
      {"a hang-up before anything was typed", OpenDoor::Line::kRemote,
       [](MessageDoor& d) { d.t.caller().Pause(5000).DropCarrier(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageDoor d(c.line);
    c.script(d);
    EXPECT_EQ(d.Leave(0), 7);
    EXPECT_TRUE(d.HudsonMessages().empty());
    EXPECT_FALSE(d.t.FileExists("MSGTMP"));
    const auto kept = KeptTexts(d);
    const std::string log = d.Log();
    const std::string logged = "Message typed in the door's editor not posted (call ended), kept as ";
    if (c.kept.empty()) {
      EXPECT_TRUE(kept.empty());
      EXPECT_EQ(log.find(logged), std::string::npos) << log;
      continue;
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].starts_with("Unposted-19980601-") && kept[0].ends_with("-MSGTMP.txt")) << kept[0];
    EXPECT_EQ(d.t.ReadTextFile(kept[0]), c.kept);
    // Kept before the call's last line, while the log is still open.
    const auto at = log.find(logged + kept[0]);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_LT(at, log.find("exited Velmora")) << log;
  }
}

TEST(MessageEditor, TheCallerSeesPromptsHelpTheListAndTheWrappedWord) {
  MessageDoor d;
  // 70 letters and " wrap" fill 75 columns, so the second p of "wrapped" is the character that
  // forces the wrap. The five characters " wrap" are then backed over, blanked with five blanks
  // and backed over again.
  const std::string line(70, 'a');
  d.t.caller().Send(line + " wrapped\r/L\r/S\r");
  EXPECT_EQ(d.Leave(0), 6);
  const std::string shown = d.CallerText();
  for (const std::string& part : {
           std::string("Your message to System Operator, about: Need help\r\n"),
           std::string("/S saves, /A aborts, /L lists, /? shows this help"),
           // The blank and the word so far are taken back and the word goes on.
           " 1: " + line + " wrap\b\b\b\b\b     \b\b\b\b\b\r\n 2: wrapped\r\n",
           " 1: " + line + "\r\n 2: wrapped\r\n",
       }) {
    // The parts are looked for separately, so this does not check their order; on failure the
    // whole output is printed.
    EXPECT_NE(shown.find(part), std::string::npos) << part << "\n---\n" << shown;
  }
  EXPECT_EQ(shown.find("Swapping Out"), std::string::npos);
}

TEST(MessageEditor, WorksTheSameForACallerWithoutAnsi) {
  MessageDoor d;
  // Has to be set before Leave, which runs the whole flow in one call.
  d.door.state.caller.ansi = false;
  d.t.caller().Send("plain\r/S\r");
  EXPECT_EQ(d.Leave(0), 6);
  ASSERT_EQ(d.HudsonMessages().size(), 1u);
  EXPECT_EQ(d.HudsonMessages()[0].text, kPid + "plain\r" + kTear);
}

TEST(MessageEditor, TheSysOpsKeyboardTypesToo) {
  MessageDoor d(OpenDoor::Line::kLocal);
  // On a local line the keys come from the host's keyboard instead of the caller's port, and the
  // stored text must be framed in the same way.
  d.t.keyboard().Type("local text\r/S\r");
  EXPECT_EQ(d.Leave(0), 6);
  ASSERT_EQ(d.HudsonMessages().size(), 1u);
  EXPECT_EQ(d.HudsonMessages()[0].text, kPid + "local text\r" + kTear);
}

}  // namespace
}  // namespace vel::door::testing
