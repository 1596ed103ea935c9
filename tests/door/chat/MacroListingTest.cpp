// CTRL-L in a chat: the macros the caller may use, a page of 15 at a time,
// and a macro defined online, written into the first free record of
// Macro.Cfg and nowhere else.

#include <gtest/gtest.h>

#include "common/NameChecksum.h"
#include "door/chat/ChatFixture.h"
#include "door/chat/MacroStore.h"
#include "platform/testing/Cues.h"

namespace vel::door::testing {
namespace {

// Builds a whole Macro.Cfg image. Records beyond those given are filled with blank entries up to
// kMacroRecordCount, because the tests below compare sizes and offsets against a file of full
// length.
std::vector<std::uint8_t> MacroFile(const std::vector<MacroEntry>& records) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < kMacroRecordCount; ++i) {
    const MacroEntry e = i < records.size() ? records[i] : NewMacroEntry(7);
    const auto record = WriteMacroEntry(e);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

class MacroListingTest : public ChatTest {
 protected:
  MacroListingTest() {
    d.door.config.viewMacros = true;
    d.door.config.createMacros = true;
  }
  // The table as start-up loads it: the records in use, from entry 1.
  void LoadTable(const std::vector<MacroEntry>& records) {
    auto& table = d.door.state.macros;
    table.clear();
    for (const auto& e : records) {
      // Blank records are skipped, so table positions need not agree with record numbers in the
      // file: AA, blank, CC loads as AA and CC side by side. The resize afterwards fills the table
      // with blank entries up to kMacroSlots.
      if (!e.keyword.empty()) table.push_back(e);
    }
    table.resize(kMacroSlots, NewMacroEntry(7));
  }
  bool ScreenShows(std::string_view text) {
    for (int y = 1; y <= 25; ++y) {
      if (Row(y).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(MacroListingTest, MoreIsAskedAfterEveryFifteenListedEntries) {
  // The two counts stand on either side of the page size. Each gets its own ChatRun, so no screen
  // text from the first can satisfy the search in the second.
  for (const int entries : {14, 15}) {
    SCOPED_TRACE(entries);
    ChatRun run;
    run.d.door.config.viewMacros = true;
    auto& table = run.d.door.state.macros;
    table.assign(kMacroSlots, NewMacroEntry(7));
    for (int i = 0; i < entries; ++i)
      table[static_cast<std::size_t>(i)] = ChatMacro("K" + std::to_string(i), "v", 3);
    // A SysOp-only entry is not listed: the listing has the caller's rights.
    table[static_cast<std::size_t>(entries)] = ChatMacro("HIDDEN", "v", 3, kCreatorSysopOnly);
    // A caller whose security reaches the emergency level may use SysOp-only macros. The level is
    // set to 100 so that the caller in this run falls short of it and HIDDEN must stay out.
    run.d.door.config.emergencySecurity = 100;
    // Key 12 is CTRL-L, pressed here on the SysOp's keyboard; the listing is still limited to the
    // caller's rights.
    run.keys().Key(12);
    ASSERT_EQ(run.RunChat(), -1);
    bool more = false;
    bool hidden = false;
    for (int y = 1; y <= 25; ++y) {
      more = more || run.Row(y).find("More (y/n) : ") != std::string::npos;
      hidden = hidden || run.Row(y).find("HIDDEN") != std::string::npos;
    }
    EXPECT_EQ(more, entries == 15);
    EXPECT_FALSE(hidden);
    if (entries == 14) {
      EXPECT_EQ(run.Cells(5, 2, 2), "K0");
      EXPECT_EQ(run.Cells(5, 36, 1), "v");
    }
  }
}

TEST_F(MacroListingTest, ADefinedMacroFillsTheFirstFreeRecordAndWorksAtOnce) {
  // The free record lies between two used ones, so the test can tell filling the first gap from
  // appending after CC.
  const std::vector<MacroEntry> records = {ChatMacro("AA", "first", 3), NewMacroEntry(7),
                                           ChatMacro("CC", "third", 5)};
  const auto before = MacroFile(records);
  d.t.WriteFile("Macro.Cfg", before);
  LoadTable(records);
  // The inputs follow the order of the dialogue: CTRL-L, "y" to define a macro, the keyword, the
  // replacement, the colour, an empty line, and then the new keyword typed in the chat. Colour 0
  // is not taken and 14, entered after it, is what gets stored.
  caller().Send("\x0c");
  caller().Pause(100).Send("y");
  caller().Pause(100).Send("brb\r");
  caller().Pause(100).Send("be right back\r");
  caller().Pause(100).Send("0\r14\r");
  caller().Pause(100).Send("\r");
  caller().Pause(100).Send("brb ");
  ASSERT_EQ(RunChat(), -1);

  const auto after = d.t.ReadFile("Macro.Cfg").value();
  ASSERT_EQ(after.size(), before.size());
  MacroEntry expected = NewMacroEntry(14);
  // The keyword was typed in lower case and is stored in upper case.
  expected.keyword = "BRB";
  expected.replacement = "be right back";
  expected.creator = static_cast<std::int32_t>(NameChecksum("JOHN SMITH"));
  const auto record = WriteMacroEntry(expected);
  // Compares byte by byte. Record 1 must equal the expected entry, so byte kMacroRecordSize is
  // checked against record[0], and every byte outside that record must be as it was.
  for (std::size_t i = 0; i < after.size(); ++i) {
    const bool in_record = i >= kMacroRecordSize && i < 2 * kMacroRecordSize;
    ASSERT_EQ(after[i], in_record ? record[i - kMacroRecordSize] : before[i]) << "byte " << i;
  }
  // Back in the chat, the caller's new macro expands in his window.
  EXPECT_EQ(Cells(15, 1, 14), "be right back ");
  EXPECT_EQ(Attr(1, 15), 14);
}

TEST_F(MacroListingTest, WithListingOffNothingIsShown) {
  d.door.config.viewMacros = false;
  // CTRL-L falls between two letters, so "ab " shows that it neither opened the listing nor left a
  // character behind.
  keys().Type("a").Key(12).Type("b");
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(Cells(3, 1, 3), "ab ");
  EXPECT_FALSE(ScreenShows("END OF MACRO LIST"));
}

TEST(MacroStoreTest, ARecordAnotherNodeHoldsLockedIsLeftAlone) {
  platform::testing::TestHost t;
  t.WriteFile("Macro.Cfg", MacroFile({ChatMacro("AA", "x", 3), NewMacroEntry(7), ChatMacro("CC", "y", 3)}));
  platform::File other = t.files().Open("Macro.Cfg", platform::OpenMode::kReadWrite);
  // Holds record 1, the first free one. Record 2 is in use, so the next place for a new macro is
  // record 3.
  ASSERT_EQ(other.LockRegion(kMacroRecordSize, kMacroRecordSize), 0);
  const MacroEntry entry = ChatMacro("NEW", "z", 4);
  EXPECT_EQ(chat::StoreNewMacro(t.files(), t.clock(), "Macro.Cfg", entry), 3u);
  other.UnlockRegion(kMacroRecordSize, kMacroRecordSize);
  // The same entry is stored a second time, now in the released record 1; an equal entry already
  // in record 3 does not prevent that.
  EXPECT_EQ(chat::StoreNewMacro(t.files(), t.clock(), "Macro.Cfg", entry), 1u);
  const auto bytes = t.ReadFile("Macro.Cfg").value();
  EXPECT_EQ(bytes.size(), kMacroFileSize);
  EXPECT_EQ(ReadMacroEntry(std::span(bytes).subspan(3 * kMacroRecordSize, kMacroRecordSize)), entry);
}

// VelConf sorting the file holds every record for a moment: the door tries
// again on its clock instead of dropping the caller's macro, and gives up
// only when the records stay held.
TEST(MacroStoreTest, WhenEveryFreeRecordIsHeldTheDoorTriesAgain) {
  struct Case {
    const char* what;
    bool given_back_at_the_first_pause;
    std::optional<std::size_t> stored_at;
    std::int64_t waited_ms;
  };
  // One pause is enough when the lock is given back. When it is kept, no pause follows the last
  // attempt, so the time waited is one delay less than the number of attempts.
  const Case cases[] = {
      {"given back", true, 1u, chat::kBusyRetryDelay_ms},
      {"kept", false, std::nullopt, (chat::kBusyAttempts - 1) * chat::kBusyRetryDelay_ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::testing::TestHost t;
    t.WriteFile("Macro.Cfg", MacroFile({ChatMacro("AA", "x", 3)}));
    platform::File sorter = t.files().Open("Macro.Cfg", platform::OpenMode::kReadWrite);
    ASSERT_EQ(sorter.LockRegion(0, kMacroFileSize), 0);
    // The cue runs when the store pauses, which lets the lock be released in the middle of the
    // call without a second thread. The wrapper passes time on to the host's clock, and that is
    // the clock measured below.
    platform::testing::ClockWithCue clock(t.clock(), [&] {
      if (c.given_back_at_the_first_pause) sorter.UnlockRegion(0, kMacroFileSize);
    });
    const std::int64_t start_ms = t.clock().MonotonicMs();
    const MacroEntry entry = ChatMacro("NEW", "z", 4);
    EXPECT_EQ(chat::StoreNewMacro(t.files(), clock, "Macro.Cfg", entry), c.stored_at);
    EXPECT_EQ(t.clock().MonotonicMs() - start_ms, c.waited_ms);
    const auto bytes = t.ReadFile("Macro.Cfg").value();
    // Record 1 must hold the entry exactly when a position was returned; after giving up, it must
    // not.
    EXPECT_EQ(ReadMacroEntry(std::span(bytes).subspan(kMacroRecordSize, kMacroRecordSize)) == entry,
              c.stored_at.has_value());
  }
}

}  // namespace
}  // namespace vel::door::testing
