/*
 * Runs the SysOp's editor of the caller's EXITINFO.BBS record on scripted keys and checks the
 * screen, the caller's line and the bytes left in the file. The fixture writes a known record for
 * each test and keeps the same bytes in file_bytes, the baseline for later comparisons. A test
 * queues its keys before it calls RunUserEditor, which works through them and returns; what the
 * window shows meanwhile is read by a callback set to run before a given key. Tests that loop over
 * cases build a fresh ToolSetup for each and take only file_bytes from the fixture.
 */
#include <gtest/gtest.h>

#include "ToolDoor.h"
#include "common/NameChecksum.h"
#include "door/base/ExitInfoRecord.h"
#include "door/tools/UserEditor.h"

namespace vel::door::testing {
namespace {

using platform::key::kCtrlY;
using platform::key::kEnter;
using platform::key::kEscape;

// A work row of the editor's window is this line of the screen.
int Line(int row) { return 4 + row; }

class UserEditorTest : public ToolDoor {
 protected:
  UserEditorTest() {
    door.state.raMode = true;
    // The bytes the door does not know are not zero, so a write that
    // touched them would show.
    for (std::size_t i = 0; i < kExitInfoSize; ++i) file_bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // Starting from the patterned bytes and not from an empty record leaves the pattern in
    // whatever is not set below.
    ExitInfoRecord r = ReadExitInfo(file_bytes);
    r.userName = "John Smith";
    r.location = "Springfield";
    r.dataPhone = "555-1234";
    r.securityLevel = 40000;
    r.timeLimit = 60;
    r.minutesUsedToday = 20;
    r.downloadLimitKb = 100;
    r.todayKb = 20;
    // The upper two bytes are not zero, so an edit that clears them can be told from one that
    // leaves them alone.
    r.credit = 0x12345678;
    r.passwordCrc = 0xAABBCCDD;
    r.attribute1 = 0x08;           // ANSI
    r.flagSets = {0x05, 0, 0, 0};  // X-X-----
    r.sex = 0;
    r.uploads = 0;
    r.wantsChat = false;
    const auto bytes = WriteExitInfoBytes(r);
    // The baseline becomes exactly what goes to the file, so ChangedOffsets finds nothing until
    // something writes.
    file_bytes.assign(bytes.begin(), bytes.end());
    t.WriteFile("EXITINFO.BBS", file_bytes);
  }

  // A missing file reads as no bytes, which then shows up as a size difference in ChangedOffsets.
  std::vector<std::uint8_t> FileNow() {
    return t.ReadFile("EXITINFO.BBS").value_or(std::vector<std::uint8_t>{});
  }
  ExitInfoRecord RecordNow() { return ReadExitInfo(FileNow()); }
  // Offsets at which the file differs from the one written at the start.
  std::vector<std::size_t> ChangedOffsets() {
    // Only the length common to both is compared; a different size is reported as a failure of its
    // own, and the loop stays inside both vectors.
    const auto now = FileNow();
    std::vector<std::size_t> offsets;
    EXPECT_EQ(now.size(), file_bytes.size());
    for (std::size_t i = 0; i < std::min(now.size(), file_bytes.size()); ++i) {
      if (now[i] != file_bytes[i]) offsets.push_back(i);
    }
    return offsets;
  }

  // Sized here because the constructor fills it by index.
  std::vector<std::uint8_t> file_bytes = std::vector<std::uint8_t>(kExitInfoSize);
};

// Each case breaks just one of the three conditions. Row 3 carries the window's title, so a blank
// row 3 together with the result 0 shows that the window was not drawn.
TEST_F(UserEditorTest, OnlyForARemoteRemoteAccessCallerWithAnExitInfo) {
  struct Case {
    const char* name;
    bool local;
    bool ra;
    bool file;
  };
  const Case cases[] = {{"local session", true, true, true},
                        {"not RemoteAccess", false, false, true},
                        {"no EXITINFO.BBS", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSetup s;
    s.door.state.localMode = c.local;
    s.door.state.raMode = c.ra;
    if (c.file) s.t.WriteFile("EXITINFO.BBS", file_bytes);
    EXPECT_EQ(RunUserEditor(s.door), 0);
    EXPECT_EQ(s.t.screen().RowText(3), std::string(80, ' '));
  }
}

// The notice's @S stands for the SysOp's name. Colour sequences are stripped before the search, as
// one inside the text would split it.
TEST_F(UserEditorTest, MainScreenShowsTheRecordAndTheCallerSeesOnlyTheNotice) {
  OpenRemote();
  door.config.userEditorString = "@S is editing your record";
  door.config.sysopName = "Sam";
  t.keyboard().Key(kEscape);
  EXPECT_EQ(RunUserEditor(door), 18);
  EXPECT_EQ(t.caller().transmitted().find("Springfield"), std::string::npos);
  EXPECT_NE(WithoutAnsi(t.caller().transmitted()).find("Sam is editing your record"), std::string::npos);
}

TEST_F(UserEditorTest, TheWindowAsDrawn) {
  OpenRemote();
  std::vector<std::string> rows;
  // The screen is read while the editor waits for its first key.
  t.keyboard().Key(kEscape);
  // The window has to be read during the run, since the editor clears the screen when it leaves.
  setup.keys.Before(1, [&] { rows = t.screen().Text(); });
  RunUserEditor(door);
  ASSERT_EQ(rows.size(), 25u) << "the screen was never read";
  const std::string fill(1, '\xB0');
  // Gives a field as the window draws it: cut to its width, or padded with the fill character. "0"
  // in width 5 is the digit and four fills.
  auto field = [&](std::string value, int width) {
    value.resize(std::min<std::size_t>(value.size(), static_cast<std::size_t>(width)));
    std::string out = value;
    for (int i = static_cast<int>(value.size()); i < width; ++i) out += fill;
    return out;
  };
  EXPECT_EQ(
      rows[2].substr(0, 77),
      std::string(13, ' ') + "Velmora v3.80 Online RemoteAccess User Profile Editor" + std::string(11, ' '));
  EXPECT_EQ(rows[Line(2) - 1].substr(0, 51), " User Name    : " + field("John Smith", 35));
  EXPECT_EQ(rows[Line(4) - 1].substr(0, 66), " [A] Password : " + field("Not Visible", 16) +
                                                 std::string(10, ' ') +
                                                 "[M] Uploads      : " + field("0", 5));
  // The level is shown as a signed 16-bit number: 40000 - 65536 = -25536. The field is five wide,
  // so only -2553 is expected on the screen.
  EXPECT_EQ(rows[Line(5) - 1].substr(0, 21), " [B] Security : " + field("-25536", 5));
  EXPECT_EQ(rows[Line(18) - 1].substr(0, 54), " Make A Choice [ESC to Abort, \"*\" for more options] : ");
}

TEST_F(UserEditorTest, EachKindOfFieldAndOnlyTheChangedBytesAreWritten) {
  OpenRemote();
  // The letters depend on the screen that is open: A is the password on the first and flag set A
  // on the second, which * opens. The first of the two closing ESCs returns to the first screen,
  // the second leaves it, and Y answers the question about saving.
  t.keyboard()
      .Type("b")
      .Key(kCtrlY)
      .Type("123")
      .Key(kEnter)  // number: replaced
      .Type("C")
      .Key(kCtrlY)
      .Type("01234567890123456789")
      .Key(kEnter)  // text: 15 characters kept
      .Type("A")
      .Type("Secret")
      .Key(kEnter)  // password
      .Type("H")
      .Key(kCtrlY)
      .Type("90")
      .Key(kEnter)  // time limit
      .Type("R")
      .Key(kCtrlY)
      .Type("50")
      .Key(kEnter)  // download limit
      .Type("G")
      .Key(kCtrlY)
      .Type("-5")
      .Key(kEnter)  // a 4-byte number: its upper bytes 0
      .Type("*")
      .Type("J")  // toggle off
      .Type("I")
      .Type("I")  // It -> Male -> Female
      .Type("A")
      .Key(kCtrlY)
      .Type("-xX")
      .Key(kEnter)  // flag set A: only flag 3
      .Key(kEscape)
      .Key(kEscape)
      .Type("Y");
  EXPECT_EQ(RunUserEditor(door), 18);

  const ExitInfoRecord r = RecordNow();
  EXPECT_EQ(r.securityLevel, 123);
  EXPECT_EQ(r.dataPhone, "012345678901234");
  // The file holds a checksum of the password in capitals, although it was typed in mixed case.
  EXPECT_EQ(r.passwordCrc, NameChecksum("SECRET"));
  EXPECT_EQ(r.timeLimit, 90);
  // Raising the limit from 60 to 90 takes the 30 extra minutes off those used: 20 - 30 = -10.
  EXPECT_EQ(r.minutesUsedToday, -10);
  EXPECT_EQ(r.downloadLimitKb, 50);
  // The same rule with a lowered limit: 100 to 50 adds 50 to the 20 kilobytes used, giving 70.
  EXPECT_EQ(r.todayKb, 70);
  // -5 is kept as 16 bits, 0xFFFB, and the old upper half 0x1234 is cleared.
  EXPECT_EQ(r.credit, 0xFFFB);
  EXPECT_EQ(r.attribute1, 0);
  EXPECT_EQ(r.sex, 2);
  // Only a capital X sets a flag: in "-xX" the small x in second place counts for nothing, and the
  // third place is bit 2, 0x04.
  EXPECT_EQ(r.flagSets[0], 0x04);
  EXPECT_EQ(door.state.caller.minutesLeft, 90);

  // Zero-based offsets of the bytes an edit may touch. A number whose high byte stays the same has
  // one entry: 20 to 70 kilobytes changes only 717, while 20 to -10 minutes changes both 721 and
  // 722.
  const std::vector<std::size_t> expected = {
      624,  625, 626, 627,                      // password
      628,  629, 630, 631, 632, 633, 634, 635,  // data phone: length and the new characters
      636,  637, 638, 639, 640, 641, 642, 643,
      675,                  // attribute 1
      677,                  // flag set A
      681,  682, 683, 684,  // credit
      691,  692,            // security
      717,                  // kilobytes today
      721,  722,            // minutes used today
      1202,                 // sex
      1293,                 // time limit
      1305,                 // download limit
  };
  // The values above are in the file; nothing else changed (a byte that
  // happened to hold its new value already may stay out).
  for (std::size_t offset : ChangedOffsets()) {
    EXPECT_NE(std::find(expected.begin(), expected.end(), offset), expected.end()) << "byte " << offset;
  }
}

TEST_F(UserEditorTest, ThePasswordIsNeverShown) {
  OpenRemote();
  std::string typing_row;
  t.keyboard().Type("A").Type("abc").Key(kEnter).Key(kEscape).Type("n");
  // The fifth key is the Enter after A, a, b and c, so the row is read with the whole password
  // typed and the field still open.
  setup.keys.Before(5, [&] { typing_row = t.screen().RowText(Line(4)); });
  RunUserEditor(door);
  EXPECT_NE(typing_row.find("***"), std::string::npos) << typing_row;
  EXPECT_EQ(typing_row.find("abc"), std::string::npos) << typing_row;
}

TEST_F(UserEditorTest, LeavingWithoutSavingWritesNothing) {
  struct Case {
    const char* name;
    std::string keys;
    bool asks;
  };
  // The keys are raw characters: \x19 is Ctrl-Y, \x1B is ESC. "90" is a separate literal because a
  // hex escape takes in every hex digit after it, so "\x1990" would be a single escape.
  const std::vector<Case> cases = {
      {"nothing edited", "\x1B", false},
      {"an empty password", "A\r\x1B", false},
      {"an emptied security level", std::string("B\x19\r\x1B"), false},
      // An edit ended with ESC still counts as one.
      {"a text edit left with ESC, then no", "C\x1B\x1Bn", true},
      {"the time limit changed, then no", std::string("H\x19") + "90\r\x1B" + "N", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSetup s;
    s.door.state.raMode = true;
    s.t.WriteFile("EXITINFO.BBS", file_bytes);
    s.OpenRemote();
    bool asked = false;
    s.t.keyboard().Type(c.keys);
    if (c.asks) {
      // The last key is the answer, so the question must be on the screen just before it is read.
      const int last = static_cast<int>(c.keys.size());
      s.keys.Before(last,
                    [&] { asked = s.t.screen().RowText(14).find("Save Changes? :") != std::string::npos; });
    }
    EXPECT_EQ(RunUserEditor(s.door), 18);
    EXPECT_EQ(asked, c.asks);
    EXPECT_EQ(s.t.ReadFile("EXITINFO.BBS"), file_bytes);
    EXPECT_EQ(s.t.keyboard().pending(), 0u);
  }
}

TEST_F(UserEditorTest, SavingRefreshesTheLocationAndTheDoorsOwnCopy) {
  OpenRemote();
  // The door now has a record of its own on the same file. If the editor changed only the file,
  // the door's Write further down would put Springfield back.
  door.exitInfo.Attach(t.files().Open("EXITINFO.BBS", platform::OpenMode::kReadWrite));
  t.keyboard().Type("E").Key(kCtrlY).Type("Shelbyville").Key(kEnter).Key(kEscape).Type("y");
  RunUserEditor(door);
  EXPECT_EQ(door.state.caller.location, "Shelbyville");
  EXPECT_EQ(RecordNow().location, "Shelbyville");
  // A later write of the door's record keeps the edit.
  door.exitInfo.record().numberOfPages = 0;
  door.exitInfo.Write();
  EXPECT_EQ(RecordNow().location, "Shelbyville");
  // The local screen is left cleared for the chat to draw.
  EXPECT_EQ(Row(12), std::string(80, ' '));
}

TEST_F(UserEditorTest, AShortFileKeepsItsSize) {
  OpenRemote();
  // 1000 bytes still hold the data phone at 628 to 643 but end before the fields from 1202 on, so
  // saving must not extend the file to a full record.
  file_bytes.resize(1000);
  t.WriteFile("EXITINFO.BBS", file_bytes);
  t.keyboard().Type("C").Key(kCtrlY).Type("1").Key(kEnter).Key(kEscape).Type("Y");
  RunUserEditor(door);
  EXPECT_EQ(FileNow().size(), 1000u);
  EXPECT_EQ(RecordNow().dataPhone, "1");
}

}  // namespace
}  // namespace vel::door::testing
