// Display files through DoorIo: found case-blind, shown on both sides.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorio/DisplayChunker.h"
#include "doorio/DoorIoFixture.h"

namespace vel::doorio::testing {
namespace {

// The bytes go out as they stand in the file, while the local screen acts on the escape and shows
// only the text.
TEST_F(DoorIoTest, ShowFileSendsTheFileAsLinesOnBothSides) {
  OpenRemote();
  t.WriteTextFile("hello.ans", "\033[1;33mHello\r\nWorld\r\n");
  io.ShowFile("HELLO.ANS");
  EXPECT_EQ(io.state.lastError, 0);
  EXPECT_EQ(sent(), "\033[1;33mHello\r\nWorld\r\n");
  EXPECT_EQ(t.screen().RowText(1).substr(0, 6), "Hello ");
  // 14 is yellow in PC colours: ANSI 33 maps to 6, and the bold 1 adds 8.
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

// A missing file is reported through lastError alone; the caller sees nothing.
TEST_F(DoorIoTest, ShowFileOfAMissingFile) {
  OpenRemote();
  io.ShowFile("NONE.ANS");
  EXPECT_EQ(io.state.lastError, 9);
  EXPECT_EQ(sent(), "");
}

// The extension passed in is replaced, so NotAvail.TXT is looked up as .ANS, then .ASC, then .MSG,
// whatever the case of the name on disk. Each file contains its own name, so the transcript tells
// which one was chosen.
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
    // A fresh host per case, or files written for an earlier case would still be found.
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

// Display files are drawn for ANSI.SYS, whose ESC[2J also homes the cursor:
// the caller gets an ESC[H after every one, and after nothing else.
TEST_F(DoorIoTest, ShowFileHomesTheCallersCursorAfterEveryClear) {
  struct Case {
    const char* name;
    std::string file;
    std::string sent;
  };
  const Case cases[] = {
      {"a clear first", "\033[2Jtop", "\033[2J\033[Htop"},
      {"clears in a row and at the end", "x\033[2J\033[2Jy\033[2J",
       "x\033[2J\033[H\033[2J\033[Hy\033[2J\033[H"},
      {"other J sequences and a lone J", "J2J\033[J\033[12J\033[2", "J2J\033[J\033[12J\033[2"},
      {"an escape before the clear", "\033\033[2J", "\033\033[2J\033[H"},
  };
  OpenRemote();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.caller().ClearTransmitted();
    t.WriteTextFile("CLEAR.ANS", c.file);
    io.ShowFile("CLEAR.ANS");
    EXPECT_EQ(sent(), c.sent);
  }
}

// A display file is shown as its pieces would be through WriteAnsi (ANSI) or
// WriteLine (plain) one at a time: the same bytes reach the caller and the
// same cells the local grid, although the pieces of one read leave in one
// send.
TEST(DoorIoShowFile, ShowsWhatItsPiecesWouldOneAtATime) {
  std::string long_lines;
  for (int i = 0; long_lines.size() < 3 * DisplayChunker::kReadSize; ++i) {
    long_lines +=
        "\033[1;3" + std::to_string(i % 8) + "m" + std::string(static_cast<std::size_t>(i % 97), 'x');
    if (i % 5 == 0) long_lines += i % 10 == 0 ? "\r\n" : "\n\r";
    if (i % 40 == 0) long_lines += "\033[2J";
  }
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"clears", "\033[2Jtop\r\n\033[1;31m\033[2J\033[2Jx\r\n\033[2J"},
      {"J without a clear", "J\033[J2J\033[2\r\nJJ\033[12J\033\033[2J"},
      {"bells and escapes", "ring\a\033[5mbell\a\a\r\n\033[0m\a"},
      {"line ends of both orders and lone ones", "a\n\rb\rc\nd\r\n\r\n\n\r\r"},
      {"long lines over several reads", long_lines},
  };
  ThrowingEnding ending;
  for (const Case& c : cases) {
    for (const DisplayKind kind : {DisplayKind::kAnsi, DisplayKind::kPlain}) {
      SCOPED_TRACE(std::string(c.name) + (kind == DisplayKind::kAnsi ? " (ANSI)" : " (plain)"));
      platform::testing::TestHost t, piece_host;
      DoorIo io(t.host(), ending), pieces(piece_host.host(), ending);
      ASSERT_TRUE(io.Open(1, 38400, 3600));
      ASSERT_TRUE(pieces.Open(1, 38400, 3600));
      t.caller().ClearTransmitted();
      piece_host.caller().ClearTransmitted();

      if (kind == DisplayKind::kAnsi) {
        t.WriteTextFile("SHOWN.ANS", c.file);
        io.ShowFile("SHOWN.ANS");
      } else {
        t.WriteTextFile("PLAIN.ASC", c.file);
        io.ShowFileByBase("PLAIN");
      }
      DisplayChunker chunker(kind);
      const auto show = [&](const std::optional<DisplayChunk>& chunk) {
        if (!chunk) return;
        if (kind == DisplayKind::kAnsi) {
          pieces.WriteAnsi(chunk->text, chunk->line_ends);
        } else {
          pieces.WriteLine(chunk->text, chunk->line_ends);
        }
      };
      for (std::size_t at = 0; at < c.file.size(); at += DisplayChunker::kReadSize) {
        std::string_view read = std::string_view(c.file).substr(at, DisplayChunker::kReadSize);
        while (!read.empty()) show(chunker.Add(read));
      }
      show(chunker.Finish());

      EXPECT_EQ(t.caller().transmitted(), piece_host.caller().transmitted());
      for (int y = 1; y <= platform::kScreenHeight; ++y) {
        for (int x = 1; x <= platform::kScreenWidth; ++x) {
          ASSERT_EQ(t.screen().At(x, y), piece_host.screen().At(x, y)) << x << "," << y;
        }
      }
      EXPECT_EQ(t.screen().cursor_x(), piece_host.screen().cursor_x());
      EXPECT_EQ(t.screen().cursor_y(), piece_host.screen().cursor_y());
      EXPECT_EQ(t.screen().text_attr(), piece_host.screen().text_attr());
    }
  }
}

}  // namespace
}  // namespace vel::doorio::testing
