// Display files through DoorIo: found case-blind, shown on both sides.

#include <string>
#include <vector>

#include "doorio/DoorIoFixture.h"

namespace vel::doorio::testing {
namespace {

TEST_F(DoorIoTest, ShowFileSendsTheFileAsLinesOnBothSides) {
  OpenRemote();
  t.WriteTextFile("hello.ans", "\033[1;33mHello\r\nWorld\r\n");
  io.ShowFile("HELLO.ANS");
  EXPECT_EQ(io.state.lastError, 0);
  EXPECT_EQ(sent(), "\033[1;33mHello\r\nWorld\r\n");
  EXPECT_EQ(t.screen().RowText(1).substr(0, 6), "Hello ");
  EXPECT_EQ(t.screen().At(1, 1).attr, 14);
  EXPECT_EQ(t.screen().RowText(2).substr(0, 6), "World ");
}

TEST_F(DoorIoTest, ShowFileStopsAtCtrlZ) {
  OpenRemote();
  t.WriteTextFile("ART.ANS", "art\r\n\x1aSAUCE00 metadata");
  io.ShowFile("ART.ANS");
  EXPECT_EQ(sent(), "art\r\n");
}

// An editor that saves as UTF-8 puts a byte-order mark first, also into a
// file it saves empty.
TEST_F(DoorIoTest, ShowFileLeavesOutAByteOrderMark) {
  struct Case {
    const char* name;
    std::string file;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"only the mark", "\xEF\xBB\xBF", ""},
      {"the mark and a line", "\xEF\xBB\xBFHi\r\n", "Hi\r\n"},
      {"a mark later on is text", "Hi\xEF\xBB\xBF", "Hi\xEF\xBB\xBF"},
  };
  OpenRemote();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.WriteTextFile("MARK.ASC", c.file);
    const std::size_t before = sent().size();
    io.ShowFile("MARK.ASC");
    EXPECT_EQ(io.state.lastError, 0);
    EXPECT_EQ(sent().substr(before), c.sent);
  }
}

TEST_F(DoorIoTest, ShowFileOfAMissingFile) {
  OpenRemote();
  io.ShowFile("NONE.ANS");
  EXPECT_EQ(io.state.lastError, 9);
  EXPECT_EQ(sent(), "");
}

TEST_F(DoorIoTest, ShowFileByBaseFallsBack) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string shown;
    int last_error;
  };
  const Case cases[] = {
      {"ANSI first", {"NotAvail.ANS", "NotAvail.ASC", "NotAvail.MSG"}, "NotAvail.ANS", 0},
      {"then ASC", {"NotAvail.ASC", "NotAvail.MSG"}, "NotAvail.ASC", 0},
      {"then MSG", {"notavail.msg"}, "notavail.msg", 0},
      {"none", {}, "", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TestHost host;
    DoorIo door(host.host(), ending);
    door.Open(1, 2400, 60);
    host.MakeDirectory("cfg.d");
    for (const std::string& f : c.files) host.WriteTextFile("cfg.d/" + f, f + "\r\n");
    host.caller().ClearTransmitted();
    door.ShowFileByBase("cfg.d/NotAvail.TXT");
    EXPECT_EQ(door.state.lastError, c.last_error);
    EXPECT_EQ(host.caller().transmitted(), c.shown.empty() ? "" : c.shown + "\r\n");
  }
}

TEST_F(DoorIoTest, PlainFilesAreNotInterpreted) {
  OpenRemote();
  t.WriteTextFile("Info.ASC", "\033[2;5Hx\r\n");
  io.ShowFileByBase("Info");
  EXPECT_EQ(t.screen().At(1, 1).ch, 27);
  EXPECT_EQ(sent(), "\033[2;5Hx\r\n");
}

}  // namespace
}  // namespace vel::doorio::testing
