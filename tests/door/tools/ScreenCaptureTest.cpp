/*
 * Runs chat captures against a scripted host and compares the resulting text file byte for byte.
 * CaptureChat takes the two windows' lines plus a flag for the layout: true gives one window above
 * the other, false puts them side by side. The expected bytes are assembled from the same box
 * characters that the fixture puts into the door's configuration. Failed writes are checked
 * through the log, the speaker and the status bar instead.
 */
#include <gtest/gtest.h>

#include "ToolDoor.h"
#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "door/base/ActivityLog.h"
#include "door/tools/ScreenCapture.h"
#include "door/tools/SysopTools.h"
#include "tests/support/FileSizeLimit.h"

namespace vel::door::testing {
namespace {

// Single-line box characters, spelled out so the fixture does not lean on
// the configuration's tables.
constexpr char kTL = '\xDA', kTR = '\xBF', kBL = '\xC0', kBR = '\xD9', kH = '\xC4', kV = '\xB3';

std::string Times(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

// 12:00 on Monday 1 June 1998, the test host's clock.
const std::string kStamp = "Velmora v3.80- Screen Capture at 12:00 on 06-01-98\r\n";

// Each window fills nine rows: the first has two lines plus seven blanks, the second one line,
// seven blanks and the row of x. The borders are 1 + 77 + 1 = 79 columns, as wide as the bar
// between them. kStamp must stay above this constant, since namespace-scope objects in one file
// are initialized in order of definition.
const std::string kSplitBlock =
    kStamp + kTL + Times(77, kH) + kTR + "\r\n" +
    "Hello John, the SysOp here.\r\n"
    "How can I help?\r\n"
    "\r\n\r\n\r\n\r\n\r\n\r\n\r\n" +
    kBL + Times(77, kH) + kBR + "\r\n" + Times(79, '\xDB') + "\r\n" + kTL + Times(77, kH) + kTR + "\r\n" +
    "I can't find the file area. Thanks a lot, Bye for now!\r\n" + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n" +
    Times(78, 'x') + "\r\n" + kBL + Times(77, kH) + kBR + "\r\n" + "\r\n";

class ScreenCaptureTest : public ToolDoor {
 protected:
  ScreenCaptureTest() { door.config.chatBorder = {kTL, kTR, kBL, kBR, kH, kV}; }
  // The windows' lines; "Bye for now!" is a macro's expansion as the people read it.
  const ChatText split_text{
      {"Hello John, the SysOp here.", "How can I help?"},
      {"I can't find the file area. Thanks a lot, Bye for now!", "", "", "", "", "", "", "", Times(78, 'x')}};
  // Twenty rows on the left, the last one filling all 37 columns, against a single row on the
  // right, so the shorter side needs padding.
  ChatText VerticalText() {
    ChatText text{{"Hi there"}, {"Hello SysOp"}};
    text.first.resize(19);
    text.first.push_back(Times(37, 'y'));
    return text;
  }
  std::string Dump() { return t.ReadTextFile("VelDump.Txt").value_or("<no file>"); }
};

TEST_F(ScreenCaptureTest, TwoSplitScreenCapturesAppendTwoBlocks) {
  t.WriteTextFile("VelDump.Txt", "earlier\r\n");
  CaptureChat(door, true, split_text);
  CaptureChat(door, true, split_text);
  EXPECT_EQ(Dump(), "earlier\r\n" + kSplitBlock + kSplitBlock);
  // Two tones each time, and the chat simply goes on.
  using Event = platform::RecordingSpeaker::Event;
  // The first capture's tones move the test clock to 200, so the second capture's begin there.
  const std::vector<Event> tones = {{0, 500}, {100, 1000}, {200, 0}, {200, 500}, {300, 1000}, {400, 0}};
  EXPECT_EQ(t.speaker().events(), tones);
  EXPECT_EQ(t.caller().transmitted(), "");
}

TEST_F(ScreenCaptureTest, VerticalBlock) {
  CaptureChat(door, false, VerticalText());
  std::string expected = kStamp + kTL + Times(37, kH) + kTR + '\xDB' + kTL + Times(37, kH) + kTR + "\r\n";
  auto row = [&](std::string left, std::string right) {
    left.resize(37, ' ');
    right.resize(37, ' ');
    return std::string(1, kV) + left + kV + '\xDB' + kV + right + kV + "\r\n";
  };
  expected += row("Hi there", "Hello SysOp");
  for (int i = 2; i <= 19; ++i) expected += row("", "");
  expected += row(Times(37, 'y'), "");
  expected += kBL + Times(37, kH) + kBR + '\xDF' + kBL + Times(37, kH) + kBR + "\r\n\r\n";
  EXPECT_EQ(Dump(), expected);
}

TEST_F(ScreenCaptureTest, AnUnwritableFileKeepsTheChatGoing) {
  struct Case {
    const char* name;
    std::string file;
    bool full_disk;
  };
  const Case cases[] = {
      {"a missing directory", "NoSuchDir/VelDump.Txt", false},
      {"a directory of that name", "Grabs", false},
      {"a full disk", "VelDump.Txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSetup s;
    s.t.MakeDirectory("Grabs");
    // The file exists and is empty beforehand, so the last check fails both on a partly written
    // block and on a missing file.
    s.t.WriteTextFile("VelDump.Txt", "");
    ASSERT_EQ(s.door.log.Open("VELMORA.LOG", "Velmora", "3.80"), ActivityLog::OpenResult::kOpen);
    s.door.state.logOpen = true;
    s.door.config.screenGrabFile = c.file;
    const std::string status_bar = " John Smith" + std::string(69, ' ');
    s.t.screen().PutText(1, 25, status_bar, 0x1F);
    {
      // On a full disk the log cannot take its line either.
      std::optional<platform::testing::FileSizeLimit> limit;
      // The limit ends with the inner block, before the log is read back and the next case sets up
      // its files.
      if (c.full_disk) limit.emplace(0);
      CaptureChat(s.door, true, {});
    }
    EXPECT_EQ(s.t.screen().RowText(25), status_bar);
    EXPECT_EQ(s.t.speaker().events().size(), 0u);
    const std::string log = s.t.ReadTextFile("VELMORA.LOG").value_or("");
    if (!c.full_disk) {
      EXPECT_NE(log.find("Screen Capture Failed : " + vel::UpperCaseAscii(c.file)), std::string::npos) << log;
    }
    EXPECT_EQ(s.t.ReadTextFile("VelDump.Txt"), "");
  }
}

}  // namespace
}  // namespace vel::door::testing
