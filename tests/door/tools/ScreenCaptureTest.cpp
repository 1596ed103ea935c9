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
  ScreenCaptureTest() {
    door.config.chatBorder = {kTL, kTR, kBL, kBR, kH, kV};
    door.state.lastLocalKey = 34;
    door.state.lastRemoteKey = 18;
  }
  void DrawSplitChat() {
    auto& s = t.screen();
    s.PutText(1, 1, " Velmora v3.80", 0x1F);
    s.PutText(1, 2, std::string(1, kTL) + Times(77, kH) + kTR, 0x09);
    s.PutText(1, 3, "Hello John, the SysOp here.", 0x0F);
    s.PutText(1, 4, "How can I help?", 0x0F);
    s.PutText(1, 13, std::string(79, ' '), 0x1F);
    // "Bye for now!" is a macro's expansion as the screen shows it.
    s.PutText(1, 15, "I can't find the file area. Thanks a lot, Bye for now!", 0x0E);
    s.PutText(1, 23, Times(78, 'x'), 0x0E);
    s.PutText(1, 25, " John Smith", 0x1B);
  }
  void DrawVerticalChat() {
    auto& s = t.screen();
    for (int y = 3; y <= 22; ++y) {
      s.PutText(1, y, std::string(1, kV), 0x09);
      s.PutText(39, y, std::string(1, kV) + "\xDB" + kV, 0x09);
      s.PutText(79, y, std::string(1, kV), 0x09);
    }
    s.PutText(2, 3, "Hi there", 0x0F);
    s.PutText(42, 3, "Hello SysOp", 0x0E);
    s.PutText(2, 22, Times(37, 'y'), 0x0F);
  }
  std::string Dump() { return t.ReadTextFile("VelDump.Txt").value_or("<no file>"); }
};

TEST_F(ScreenCaptureTest, TwoSplitScreenCapturesAppendTwoBlocks) {
  t.WriteTextFile("VelDump.Txt", "earlier\r\n");
  DrawSplitChat();
  CaptureChat(door, true);
  CaptureChat(door, true);
  EXPECT_EQ(Dump(), "earlier\r\n" + kSplitBlock + kSplitBlock);
  // Two tones each time, and the chat simply goes on.
  using Event = platform::RecordingSpeaker::Event;
  const std::vector<Event> tones = {{0, 500}, {100, 1000}, {200, 0}, {200, 500}, {300, 1000}, {400, 0}};
  EXPECT_EQ(t.speaker().events(), tones);
  EXPECT_EQ(door.state.lastLocalKey, 0);
  EXPECT_EQ(door.state.lastRemoteKey, 0);
  EXPECT_EQ(t.caller().transmitted(), "");
}

TEST_F(ScreenCaptureTest, VerticalBlock) {
  DrawVerticalChat();
  CaptureChat(door, false);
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
    s.t.WriteTextFile("VelDump.Txt", "");
    ASSERT_EQ(s.door.log.Open("VELMORA.LOG", "Velmora", "3.80"), ActivityLog::OpenResult::kOpen);
    s.door.state.logOpen = true;
    s.door.config.screenGrabFile = c.file;
    s.door.state.lastLocalKey = 34;
    const std::string status_bar = " John Smith" + std::string(69, ' ');
    s.t.screen().PutText(1, 25, status_bar, 0x1F);
    {
      // On a full disk the log cannot take its line either.
      std::optional<platform::testing::FileSizeLimit> limit;
      if (c.full_disk) limit.emplace(0);
      CaptureChat(s.door, true);
    }
    EXPECT_EQ(s.door.state.lastLocalKey, 0);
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
