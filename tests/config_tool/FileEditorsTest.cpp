// The macro editor, the sorter and the quiet-user editor as the SysOp uses
// them, also while another node writes the same file. Expected records are
// laid out here from the files' offsets, not by the program's writer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "OtherNode.h"
#include "VelConfRun.h"
#include "common/MacroEntry.h"
#include "common/NameChecksum.h"
#include "common/NoPageRecord.h"
#include "door/chat/MacroStore.h"
#include "platform/VirtualClock.h"

namespace {

using vel::config_tool::testing::HostWith;
using vel::config_tool::testing::InOtherProcess;
using vel::config_tool::testing::MenuKeys;
using vel::config_tool::testing::NodeMidWrite;
using vel::config_tool::testing::RunToEnd;
using vel::config_tool::testing::WriteConfig;
using vel::platform::testing::ClockWithCue;
using vel::platform::testing::KeyboardWithCue;
using vel::platform::testing::TestHost;
namespace key = vel::platform::key;

using Bytes = std::vector<std::uint8_t>;

// Lays one macro record out by offset: an 80-byte header padded with spaces, the byte 26, then
// keyword and replacement as a length byte followed by text, the colour, and the creator. The
// offsets leave 40 characters for a keyword (82 to 121) and 40 for a replacement (123 to 162).
// Nothing checks this, so callers must keep to it.
Bytes Record(std::string_view keyword, std::string_view replacement, std::uint8_t colour,
             std::int32_t creator, std::string_view header = "Velmora v3.80 MacroFile") {
  Bytes r(168, 0);
  std::fill(r.begin(), r.begin() + 80, ' ');
  std::memcpy(r.data(), header.data(), header.size());
  r[80] = 26;
  r[81] = static_cast<std::uint8_t>(keyword.size());
  std::memcpy(&r[82], keyword.data(), keyword.size());
  r[122] = static_cast<std::uint8_t>(replacement.size());
  std::memcpy(&r[123], replacement.data(), replacement.size());
  r[163] = colour;
  const auto bits = static_cast<std::uint32_t>(creator);
  // The creator is stored low byte first, whatever the byte order of the machine running the test.
  // The value -1 becomes four 0xFF bytes.
  for (int i = 0; i < 4; ++i) r[164 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return r;
}

// 115 records: the given ones first, then free records of `free_colour`.
Bytes MacroFile(const std::vector<Bytes>& used, std::uint8_t free_colour = 1) {
  Bytes file;
  for (const Bytes& r : used) file.insert(file.end(), r.begin(), r.end());
  // Fills by size rather than by count: with 2 used records, 113 free ones follow, up to 19320
  // bytes.
  while (file.size() < 115 * 168) {
    const Bytes free_record = Record("", "", free_colour, 0);
    file.insert(file.end(), free_record.begin(), free_record.end());
  }
  return file;
}

// 23 records of NoPage.Cfg: the given names first, then free ones.
Bytes QuietFile(const std::vector<std::string_view>& names) {
  Bytes file;
  for (std::size_t r = 0; r < 23; ++r) {
    Bytes record(337, 0);
    std::fill(record.begin(), record.begin() + 80, ' ');
    const std::string header = "Velmora v3.80 Silent User File - Edit With VelConf";
    std::memcpy(record.data(), header.data(), header.size());
    record[80] = 26;
    const std::string_view name = r < names.size() ? names[r] : "";
    record[81] = static_cast<std::uint8_t>(name.size());
    std::memcpy(&record[82], name.data(), name.size());
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

// A macro as a caller defines it from the door.
vel::MacroEntry OnlineMacro(std::string_view keyword, std::string_view replacement, std::uint8_t colour) {
  vel::MacroEntry entry = vel::NewMacroEntry(colour);
  entry.keyword = keyword;
  entry.replacement = replacement;
  entry.creator = static_cast<std::int32_t>(vel::NameChecksum("JOHN SMITH"));
  return entry;
}

class FileEditorsTest : public ::testing::Test {
 protected:
  // A saved default configuration is in place before the keys run, so the tests concern only the
  // macro and quiet-user files.
  void SetUp() override { WriteConfig(t, vel::DefaultConfigRecord()); }
  // File menu, Macro Editor, page 1.
  MenuKeys& OpenPageOne() { return keys.Choose(1, 4).Key(key::kEnter); }
  // The first ESC leaves the page, the second the list of pages. Leaving without saving drops the
  // configuration only: the macro file has already been written by then.
  void Leave() { keys.Key(key::kEscape).Key(key::kEscape).ExitWithoutSave(); }
  // A missing file reads as empty here, so a comparison fails instead of dereferencing nothing.
  // Tests that care whether the file exists must ask FileExists.
  Bytes MacroCfg() { return t.ReadFile("Macro.Cfg").value_or(Bytes{}); }

  // The host must be declared before the keys, because members are initialised in this order and
  // the keys are built on the host's keyboard.
  TestHost t;
  MenuKeys keys{t.keyboard()};
};

TEST_F(FileEditorsTest, OpeningMakesAFileOf115FreeRecords) {
  // One ESC is enough here, since no page was opened. Nothing is edited, so the file comes from
  // opening the editor alone.
  keys.Choose(1, 4).Key(key::kEscape).ExitWithoutSave();
  RunToEnd(t);
  EXPECT_EQ(MacroCfg(), MacroFile({}));
}

TEST_F(FileEditorsTest, AMacroIsSavedUpperCasedWithItsCreatorAndColour) {
  // Row 2; keyword typed in lower case; status "System Operator(s) Only"; colour Yellow.
  OpenPageOne().Down(1).Key(key::kEnter).Type("brb").Key(key::kEnter).Type("Be right back").Key(key::kEnter);
  // One step down in the status list gives creator -1. The colour list starts at 1 for a new
  // entry, so 13 steps down reach 14.
  keys.Down(1).Key(key::kEnter).Down(13).Key(key::kEnter);
  Leave();
  RunToEnd(t);
  EXPECT_EQ(MacroCfg(), MacroFile({Record("", "", 1, 0), Record("BRB", "Be right back", 14, -1)}));
}

TEST_F(FileEditorsTest, ANewCreatorNameGivesItsChecksum) {
  OpenPageOne().Key(key::kEnter).Type("hi").Key(key::kEnter).Type("Hello there").Key(key::kEnter);
  // The third status asks for a name. Replace also ends that field, so the ESC lands in the colour
  // list and the entry keeps colour 1.
  keys.Down(2).Key(key::kEnter).Replace("john smith").Key(key::kEscape);  // the colour stays
  Leave();
  RunToEnd(t);
  // The name was typed in lower case, but the checksum expected is that of its upper-case form.
  const auto creator = static_cast<std::int32_t>(vel::NameChecksum("JOHN SMITH"));
  EXPECT_EQ(MacroCfg(), MacroFile({Record("HI", "Hello there", 1, creator)}));
}

TEST_F(FileEditorsTest, EmptyingAnEntryAsksFirst) {
  // Colours 4 and 5 differ from the free colour 1, so the result shows whether an entry was kept
  // whole or reset.
  const Bytes before = MacroFile({Record("BRB", "Be right back", 4, -1), Record("CU", "See you", 5, 0)});
  t.WriteFile("Macro.Cfg", before);
  // Keyword emptied, N: nothing is written.
  OpenPageOne().Key(key::kEnter).Key(key::kCtrlY).Key(key::kEnter).Key('n');
  // Keyword emptied on row 2, Y: the entry becomes free (colour 1, creator 0).
  keys.Down(1).Key(key::kEnter).Key(key::kCtrlY).Key(key::kEnter).Key('Y');
  Leave();
  RunToEnd(t);
  // The freed entry stays in its row as a free record; later rows do not move up.
  EXPECT_EQ(MacroCfg(), MacroFile({Record("BRB", "Be right back", 4, -1), Record("", "", 1, 0)}));
}

TEST_F(FileEditorsTest, APreviousLayoutFileIsConvertedForAllUsers) {
  Bytes old;
  for (int i = 0; i < 115; ++i) {
    // The previous layout has 165 bytes a record, 18975 in all. It matches the present one up to
    // the colour at 163 but ends with a single byte at 164, where the creator now takes four.
    Bytes r(165, 0);
    std::fill(r.begin(), r.begin() + 80, ' ');
    std::memcpy(r.data(), "Old MacroFile", 13);
    r[80] = 26;
    if (i == 0) {
      r[81] = 3;
      std::memcpy(&r[82], "LOL", 3);
      r[122] = 5;
      std::memcpy(&r[123], "Haha!", 5);
      r[163] = 12;
      // A value that must not survive: copied over, it would become the low byte of the creator,
      // which is expected to be 0.
      r[164] = 0xEE;
    } else {
      r[163] = 1;
    }
    old.insert(old.end(), r.begin(), r.end());
  }
  t.WriteFile("Macro.Cfg", old);
  keys.Choose(1, 4).Key(key::kEscape).ExitWithoutSave();
  RunToEnd(t);
  // The converted records keep their old header text, so Record is given that header instead of
  // its default.
  Bytes expected;
  for (int i = 0; i < 115; ++i) {
    const Bytes r =
        i == 0 ? Record("LOL", "Haha!", 12, 0, "Old MacroFile") : Record("", "", 1, 0, "Old MacroFile");
    expected.insert(expected.end(), r.begin(), r.end());
  }
  EXPECT_EQ(MacroCfg(), expected);
  EXPECT_FALSE(t.FileExists("MTEMP.$$$"));
  EXPECT_FALSE(t.FileExists("Macro.$$$"));
}

TEST_F(FileEditorsTest, AFileOfAnotherSizeEndsTheRunUntouched) {
  // 19000 bytes fit neither layout: 115 records make 19320 bytes now and 18975 before.
  const Bytes odd(19000, 7);
  t.WriteFile("Macro.Cfg", odd);
  // No leaving keys are scripted, because the run ends by itself as soon as the editor rejects the
  // file.
  keys.Choose(1, 4);
  const auto end = RunToEnd(t);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.closing_text,
            "\r\n\r\n\372 MacroFile is in invalid format \372\r\n"
            "\372 Please delete MACRO.CFG and re-run VELCONF. \372\r\n\r\n");
  EXPECT_EQ(MacroCfg(), odd);
}

TEST_F(FileEditorsTest, TheSorterOrdersByKeywordAndMovesFreeEntriesLast) {
  // The entries cover a keyword that is the start of another (AB and ABC), a free entry between
  // used ones, and two equal keywords whose order must stay as it was.
  t.WriteFile("Macro.Cfg",
              MacroFile({Record("ZAP", "z", 2, 0), Record("", "", 1, 0), Record("ABC", "c", 3, -1),
                         Record("AB", "b", 4, 0), Record("ZAP", "second", 5, 0)}));
  keys.Choose(1, 5).Key('x').ExitWithoutSave();
  RunToEnd(t);
  // Sorting also rewrites the free records with colour 0, where the file had colour 1.
  EXPECT_EQ(MacroCfg(), MacroFile({Record("AB", "b", 4, 0), Record("ABC", "c", 3, -1),
                                   Record("ZAP", "z", 2, 0), Record("ZAP", "second", 5, 0)},
                                  0));
}

// Unlike the editor, the sorter does not create the file.
TEST_F(FileEditorsTest, TheSorterLeavesAMissingFileMissing) {
  keys.Choose(1, 5).ExitWithoutSave();
  RunToEnd(t);
  EXPECT_FALSE(t.FileExists("Macro.Cfg"));
}

TEST_F(FileEditorsTest, QuietUsersAreSavedAsTyped) {
  // Row 1 typed in mixed case; row 2 opened and left with ESC.
  keys.Choose(1, 6)
      .Key(key::kEnter)
      .Type("John Smith")
      .Key(key::kEnter)
      .Down(1)
      .Key(key::kEnter)
      .Type("x")
      .Key(key::kEscape);
  // The ESC before this one left the name field and dropped the "x"; this one leaves the editor.
  keys.Key(key::kEscape).ExitWithoutSave();
  RunToEnd(t);
  const auto file = t.ReadFile("NoPage.Cfg");
  ASSERT_TRUE(file);
  ASSERT_EQ(file->size(), 23u * 337u);
  // Free rows are compared too, so row 2 proves that the abandoned "x" was not stored. Bytes after
  // the name must be zero.
  for (std::size_t r = 0; r < 23; ++r) {
    SCOPED_TRACE(r);
    Bytes expected(337, 0);
    std::fill(expected.begin(), expected.begin() + 80, ' ');
    const std::string header = "Velmora v3.80 Silent User File - Edit With VelConf";
    std::memcpy(expected.data(), header.data(), header.size());
    expected[80] = 26;
    if (r == 0) {
      expected[81] = 10;
      std::memcpy(&expected[82], "John Smith", 10);
    }
    EXPECT_EQ(
        Bytes(file->begin() + static_cast<long>(r * 337), file->begin() + static_cast<long>((r + 1) * 337)),
        expected);
  }
}

// The SysOp types a new macro into the first free record while a caller
// defines one from the door on another node: the door passes over the record
// VelConf holds, and both macros are in the file.
TEST_F(FileEditorsTest, AMacroDefinedOnlineWhileTheSysOpEditsIsKept) {
  t.WriteFile("Macro.Cfg", MacroFile({}));
  const vel::MacroEntry online = OnlineMacro("HELLO", "Hi there", 4);
  bool defined = false;
  KeyboardWithCue keyboard(t.keyboard(), 'r', [&] {
    defined = InOtherProcess(t.dir(), [&](const vel::platform::FileSystem& files) {
      vel::platform::VirtualClock clock;
      return vel::door::chat::StoreNewMacro(files, clock, "Macro.Cfg", online).has_value();
    });
  });
  OpenPageOne().Key(key::kEnter).Type("brb").Key(key::kEnter).Type("Be right back").Key(key::kEnter);
  keys.Key(key::kEnter).Key(key::kEscape);  // no status change, the colour kept
  Leave();
  vel::platform::Host host = HostWith(t, keyboard, t.clock());
  vel::config_tool::RunVelConf(host, [] { return false; });
  EXPECT_TRUE(defined);
  const auto creator = static_cast<std::int32_t>(vel::NameChecksum("JOHN SMITH"));
  EXPECT_EQ(MacroCfg(),
            MacroFile({Record("BRB", "Be right back", 1, 0), Record("HELLO", "Hi there", 4, creator)}));
}

// A door is writing a macro into a free record when the SysOp starts the
// sorter: the sorter waits for the door's lock, reads the file again and
// sorts the new macro in with the others.
TEST_F(FileEditorsTest, TheSorterSortsInAMacroADoorIsStoringMeanwhile) {
  vel::ConfigRecord config = vel::DefaultConfigRecord();
  config.disableBleep = true;  // the first pause of the run is then the sorter's
  WriteConfig(t, config);
  t.WriteFile("Macro.Cfg",
              MacroFile({Record("ZAP", "z", 2, 0), Record("", "", 1, 0), Record("ABC", "c", 3, -1)}));
  const vel::MacroEntry online = OnlineMacro("MID", "m", 5);
  NodeMidWrite door(t.dir(), "Macro.Cfg", vel::kMacroRecordSize, 1,
                    [&](vel::platform::File& file) { vel::WriteMacroEntryAt(file, 1, online); });
  ASSERT_TRUE(door.holding());
  bool stored = false;
  ClockWithCue clock(t.clock(), [&] { stored = door.Finish(); });
  keys.Choose(1, 5).Key('x').ExitWithoutSave();
  vel::platform::Host host = HostWith(t, t.keyboard(), clock);
  vel::config_tool::RunVelConf(host, [] { return false; });
  EXPECT_TRUE(stored);
  const auto creator = static_cast<std::int32_t>(vel::NameChecksum("JOHN SMITH"));
  EXPECT_EQ(
      MacroCfg(),
      MacroFile({Record("ABC", "c", 3, -1), Record("MID", "m", 5, creator), Record("ZAP", "z", 2, 0)}, 0));
}

// Another node is saving a quiet user into record 3 while the SysOp saves
// record 1 here: each writes its own record in the same file, so both names
// are there afterwards.
TEST_F(FileEditorsTest, AQuietUserSavedOnAnotherNodeMeanwhileIsKept) {
  t.WriteFile("NoPage.Cfg", QuietFile({}));
  NodeMidWrite other(t.dir(), "NoPage.Cfg", vel::kNoPageRecordSize, 2, [](vel::platform::File& file) {
    vel::WriteNoPageRecordAt(file, 2, vel::NewNoPageRecord("Jane Doe"));
  });
  ASSERT_TRUE(other.holding());
  keys.Choose(1, 6).Key(key::kEnter).Type("John Smith").Key(key::kEnter).Key(key::kEscape).ExitWithoutSave();
  RunToEnd(t);
  EXPECT_TRUE(other.Finish());
  EXPECT_EQ(t.ReadFile("NoPage.Cfg").value_or(Bytes{}), QuietFile({"John Smith", "", "Jane Doe"}));
}

// What another node holds locked (its SysOp editing that entry, or a door
// writing it) is not changed here: VelConf says so and the file stays as it
// was.
TEST_F(FileEditorsTest, WhatAnotherNodeHoldsIsLeftAsItWas) {
  struct Case {
    const char* what;
    const char* file;
    std::size_t record_size;
    std::size_t held_record;
    Bytes contents;
    std::function<void(MenuKeys&)> keys;
  };
  const Bytes macros = MacroFile({Record("ZAP", "z", 2, 0), Record("ABC", "c", 3, -1)});
  const Case cases[] = {
      {"the macro editor's entry", "Macro.Cfg", 168, 1, macros,
       [](MenuKeys& k) {
         k.Choose(1, 4).Key(key::kEnter).Down(1).Key(key::kEnter).Key('x');
         k.Key(key::kEscape).Key(key::kEscape);
       }},
      {"the sorter", "Macro.Cfg", 168, 40, macros, [](MenuKeys& k) { k.Choose(1, 5).Key('x'); }},
      {"the quiet user's record", "NoPage.Cfg", 337, 0, QuietFile({"Jane Doe"}),
       [](MenuKeys& k) { k.Choose(1, 6).Key(key::kEnter).Key('x').Key(key::kEscape); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestHost host;
    WriteConfig(host, vel::DefaultConfigRecord());
    host.WriteFile(c.file, c.contents);
    vel::platform::File other = host.files().Open(c.file, vel::platform::OpenMode::kReadWrite);
    ASSERT_EQ(other.LockRegion(c.held_record * c.record_size, c.record_size), 0);
    MenuKeys menu(host.keyboard());
    c.keys(menu);
    menu.ExitWithoutSave();
    RunToEnd(host);
    EXPECT_EQ(host.ReadFile(c.file).value_or(Bytes{}), c.contents);
    EXPECT_NE(host.console().transcript().find(std::string(c.file) +
                                               " NOT saved, it is as it was: another node is changing it"),
              std::string::npos);
  }
}

}  // namespace
