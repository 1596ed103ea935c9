/*
 * Drives the online text viewer with scripted keys and checks what the SysOp's screen and the
 * caller's line each show. A run takes the file name first, then answers to the More prompts, then
 * ENTER at the closing prompt; ESC in the name box ends it early. Looks at the screen hang on key
 * counts, so setup.keys.Before(n) must be registered before RunTextViewer, and n depends on the
 * length of the typed name. Changing a file name in such a test therefore shifts the number.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ToolDoor.h"
#include "door/base/MessageBox.h"
#include "door/tools/TextViewer.h"

namespace vel::door::testing {
namespace {

using platform::key::kEnter;
using platform::key::kEscape;

std::string NumberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// Moves on by one character after each hit, so overlapping matches would count too; the strings
// looked for here cannot overlap themselves.
std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class TextViewerTest : public ToolDoor {
 protected:
  TextViewerTest() {
    door.config.asciiDumpString = "Showing you a file";
    OpenRemote();
  }
  const std::string& sent() { return t.caller().transmitted(); }
};

TEST_F(TextViewerTest, NoFileNoListing) {
  struct Case {
    const char* name;
    std::string keys;
  };
  const Case cases[] = {{"an empty name", "\r"}, {"ESC", "NEWS.TXT\x1B"}, {"a missing file", "NOSUCH.TXT\r"}};
  t.WriteTextFile("NEWS.TXT", "hello\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.caller().ClearTransmitted();
    t.keyboard().Type(c.keys);
    EXPECT_EQ(RunTextViewer(door), 18);
    // The caller saw the notice and nothing else.
    EXPECT_NE(WithoutAnsi(sent()).find("Showing you a file"), std::string::npos);
    EXPECT_EQ(sent().find("\033[2J"), std::string::npos);
    EXPECT_EQ(Row(13), std::string(80, ' '));
  }
}

TEST_F(TextViewerTest, TheBoxAsTheSysopTypes) {
  t.WriteTextFile("NEWS.TXT", "hello\r\n");
  std::string title;
  std::string field;
  t.keyboard().Type("news.txt").Key(kEscape);
  // The eight characters of news.txt are reads 1 to 8, so read 9 is the ESC, with the whole name
  // on display.
  setup.keys.Before(9, [&] {
    title = Row(12);
    field = Row(13);
  });
  RunTextViewer(door);
  EXPECT_EQ(title.substr(0, 78),
            std::string(21, ' ') + "Velmora v3.80 Online Textfile viewer" + std::string(21, ' '));
  EXPECT_EQ(field.substr(0, 28), " File Path & Name: news.txt\xB0");
  EXPECT_EQ(sent().find("news"), std::string::npos);
}

// The name box is cleared to the bright white of the door's other boxes
// (the help window, the message box), label, field and blank line alike.
TEST_F(TextViewerTest, TheBoxIsTheWhiteOfTheOtherBoxes) {
  t.WriteTextFile("NEWS.TXT", "hello\r\n");
  std::vector<std::pair<int, int>> not_white;
  t.keyboard().Type("news.txt").Key(kEscape);
  setup.keys.Before(9, [&] {
    for (int y = 13; y <= 14; ++y) {
      for (int x = 1; x <= 78; ++x) {
        // The high four bits of a text attribute hold the background, so the label and the field
        // may differ in text color.
        if ((t.screen().At(x, y).attr & 0xF0) != (kBoxWhiteAttr & 0xF0)) not_white.emplace_back(x, y);
      }
    }
  });
  RunTextViewer(door);
  // The message is evaluated only on failure, so front() is not called on an empty vector.
  EXPECT_TRUE(not_white.empty()) << "first at column " << not_white.front().first << ", row "
                                 << not_white.front().second;
}

TEST_F(TextViewerTest, PagesAndPrompts) {
  struct Case {
    const char* name;
    int lines;
    std::string sysop_keys;   // after the file name
    std::string caller_keys;  // sent while the listing runs
    int shown;
    int prompts;
  };
  const std::vector<Case> cases = {
      {"22 lines: no prompt", 22, "\r", "", 22, 0},
      {"23 lines: the prompt before the end", 23, "y\r", "", 23, 1},
      {"the SysOp goes on, the caller stops", 60, "y", "n\r", 47, 2},
      {"keys other than Y and N are ignored", 30, "xqY\r", "", 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSetup s;
    s.OpenRemote();
    s.t.WriteTextFile("NEWS.TXT", NumberedLines(c.lines));
    s.t.keyboard().Type("NEWS.TXT\r");
    s.t.keyboard().Type(c.sysop_keys);
    s.t.caller().Send(c.caller_keys);
    EXPECT_EQ(RunTextViewer(s.door), 18);
    // Hides the fixture's sent(), which would read the other door's caller.
    const std::string& sent = s.t.caller().transmitted();
    EXPECT_EQ(Count(sent, "line "), static_cast<std::size_t>(c.shown));
    EXPECT_NE(sent.find("line " + std::to_string(c.shown) + "\r\n"), std::string::npos);
    EXPECT_EQ(Count(sent, "\033[s\033[37;1mMore \033[34m(\033[36my\033[34m/\033[36mn\033[34m) \033[37m- "),
              static_cast<std::size_t>(c.prompts));
    EXPECT_EQ(Count(sent, "\033[u\033[K"), static_cast<std::size_t>(c.prompts));
    EXPECT_NE(sent.find("\033[37;1mPress \033[34mENTER \033[37mTo Continue : "), std::string::npos);
    EXPECT_EQ(s.t.keyboard().pending(), 0u);
  }
}

// The file is read as it is listed, never taken in whole first (a log of
// gigabytes would fill the memory): what a node writes to the log while the
// SysOp reads its first page is listed too.
TEST_F(TextViewerTest, ALogWrittenDuringTheListingShowsTheNewLines) {
  t.WriteTextFile("NODE2.LOG", NumberedLines(30));
  t.keyboard().Type("NODE2.LOG\ry\r");
  setup.keys.Before(11, [&] {
    std::ofstream log(t.HostPathOf("NODE2.LOG"), std::ios::app | std::ios::binary);
    for (int i = 31; i <= 40; ++i) log << "line " << i << "\r\n";
  });
  EXPECT_EQ(RunTextViewer(door), 18);
  EXPECT_EQ(Count(sent(), "line "), 40u);
  EXPECT_NE(sent().find("line 30\r\nline 31\r\n"), std::string::npos);
  EXPECT_NE(sent().find("line 40\r\n\033[37;1mPress "), std::string::npos);
}

TEST_F(TextViewerTest, EscapesAreShownAsLessThanOnBothScreens) {
  t.WriteTextFile("PIC.ANS", "\033[2J\033[31mred\r\n");
  std::string local_row;
  t.keyboard().Type("PIC.ANS\r\r");
  // PIC.ANS and ENTER are eight reads; at the ninth, the closing prompt, the listed line is still
  // on row 1.
  setup.keys.Before(9, [&] { local_row = Row(1); });
  RunTextViewer(door);
  EXPECT_EQ(local_row.substr(0, 12), "<[2J<[31mred");
  EXPECT_NE(sent().find("<[2J<[31mred\r\n"), std::string::npos);
  EXPECT_EQ(sent().find("\033[31m"), std::string::npos);
}

TEST_F(TextViewerTest, TheStatusRowNamesTheFile) {
  t.WriteTextFile("news.txt", "hello\r\n");
  std::string status;
  t.keyboard().Type("news.txt\r\r");
  setup.keys.Before(10, [&] { status = Row(25); });
  RunTextViewer(door);
  EXPECT_EQ(status.substr(0, 37), "Velmorav3.80 Viewing File - NEWS.TXT ");
  // Column 29 is the first letter of the name: the text before it takes 28 columns.
  EXPECT_EQ(t.screen().At(29, 25).attr, 0x1B);
}

}  // namespace
}  // namespace vel::door::testing
