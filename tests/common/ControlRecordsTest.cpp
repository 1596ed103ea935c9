#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ByteFixture.h"
#include "common/MacroEntry.h"
#include "common/NoPageRecord.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/RunTimeError.h"
#include "platform/testing/TempDirectory.h"

namespace vel {
namespace {

using namespace vel::testing;

// The banner fills bytes 0 to 79, byte 80 is the end-of-file mark, and the name starts at 81 with
// its length byte. That leaves 255 characters, since 81 + 1 + 255 = 337.
Bytes NoPageFixture(std::string_view name) {
  Bytes b(337, 0);
  PutText(b, 0, PaddedTo80("Velmora v3.80 Silent User File - Edit With VelConf"));
  b[80] = 0x1A;
  PutString(b, 81, name);
  return b;
}

Bytes MacroFixture(std::string_view keyword, std::string_view replacement, std::uint8_t colour,
                   std::int32_t creator) {
  Bytes b(168, 0);
  PutText(b, 0, PaddedTo80("Velmora v3.80 MacroFile"));
  b[80] = 26;
  PutString(b, 81, keyword);
  PutString(b, 122, replacement);
  b[163] = colour;
  PutLittleEndian(b, 164, static_cast<std::uint32_t>(creator), 4);
  return b;
}

TEST(NoPageRecord, RoundTripAgainstFixture) {
  const Bytes fixture = NoPageFixture("john smith");
  const NoPageRecord r = ReadNoPageRecord(fixture);
  EXPECT_EQ(r.name, "john smith");
  EXPECT_EQ(r, NewNoPageRecord("john smith"));
  EXPECT_EQ(AsBytes(WriteNoPageRecord(r)), fixture);
}

TEST(NoPageRecord, LongNameAndGarbage) {
  Bytes b(337, 0xFF);  // length byte 255: the name fills its whole field
  const NoPageRecord r = ReadNoPageRecord(b);
  EXPECT_EQ(r.name.size(), 255u);
  // The banner and marker bytes are 0xFF here too, so they must be kept as read and not rebuilt on
  // writing.
  EXPECT_EQ(AsBytes(WriteNoPageRecord(r)), b);
  // Input shorter than a record gives an empty name instead of an error.
  EXPECT_TRUE(ReadNoPageRecord(Bytes(10, 0)).name.empty());
}

TEST(MacroEntry, RoundTripAgainstFixture) {
  struct Case {
    const char* keyword;
    const char* replacement;
    std::uint8_t colour;
    std::int32_t creator;
  };
  // The creator 0xCADBBE3D has its top bit set and is negative as a signed 32-bit number; its bits
  // must survive the round trip.
  const Case cases[] = {
      {"BRB", "Be Right Back", 14, kCreatorAllUsers},
      {"SYS", "|04Red|15White", 4, kCreatorSysopOnly},
      {"MINE", "only for one caller", 15, static_cast<std::int32_t>(0xCADBBE3Du)},
      {"", "", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    const Bytes fixture = MacroFixture(c.keyword, c.replacement, c.colour, c.creator);
    const MacroEntry e = ReadMacroEntry(fixture);
    EXPECT_EQ(e.keyword, c.keyword);
    EXPECT_EQ(e.replacement, c.replacement);
    EXPECT_EQ(e.colour, c.colour);
    EXPECT_EQ(e.creator, c.creator);
    EXPECT_EQ(e.eofMarker, 26);
    EXPECT_EQ(AsBytes(WriteMacroEntry(e)), fixture);
  }
  EXPECT_EQ(AsBytes(WriteMacroEntry(NewMacroEntry(1))), MacroFixture("", "", 1, 0));
}

TEST(MacroEntry, PreviousLayoutHasNoCreator) {
  // The earlier layout ends after one unused byte at 164, so it is 165 bytes long. That byte must
  // not leak into the creator, which is set to all users and written as 0.
  Bytes old = MacroFixture("BRB", "Be Right Back", 14, 0);
  old.resize(165);
  old[164] = 0x5A;  // the unused byte
  const MacroEntry e = ReadPreviousMacroEntry(old);
  EXPECT_EQ(e.keyword, "BRB");
  EXPECT_EQ(e.replacement, "Be Right Back");
  EXPECT_EQ(e.colour, 14);
  EXPECT_EQ(e.creator, kCreatorAllUsers);
  EXPECT_EQ(AsBytes(WriteMacroEntry(e)), MacroFixture("BRB", "Be Right Back", 14, 0));
}

class RecordFiles : public ::testing::Test {
 protected:
  platform::testing::TempDirectory dir_;
  platform::MapEnvironment env_;
  platform::FileSystem fs_{dir_.path(), env_, platform::kNoTermination};
};

TEST_F(RecordFiles, NoPageFileByRecordNumber) {
  {
    platform::File f = fs_.Create("NOPAGE.CFG");
    for (std::size_t i = 0; i < kNoPageRecordCount; ++i) WriteNoPageRecordAt(f, i, NewNoPageRecord());
    // Overwrites a record inside the filled file, so the total size must not change. The file is
    // created in upper case and found again in mixed case.
    WriteNoPageRecordAt(f, 4, NewNoPageRecord("Jane Doe"));
  }
  EXPECT_EQ(fs_.SizeOf("NoPage.Cfg"), kNoPageFileSize);
  platform::File f = fs_.Open("NoPage.Cfg", platform::OpenMode::kRead);
  const auto records = ReadNoPageRecords(f);
  ASSERT_EQ(records.size(), kNoPageRecordCount);
  EXPECT_EQ(records[4].name, "Jane Doe");
  EXPECT_TRUE(records[5].name.empty());
  EXPECT_EQ(ReadNoPageRecordAt(f, 4).name, "Jane Doe");
}

TEST_F(RecordFiles, ShortFilesReadTheWholeRecordsOnly) {
  {
    platform::File f = fs_.Create("NoPage.Cfg");
    WriteNoPageRecordAt(f, 0, NewNoPageRecord("A"));
    WriteNoPageRecordAt(f, 1, NewNoPageRecord("B"));
    // Leaves 437 bytes: one whole record and 100 bytes of the second. Reading the list drops the
    // partial record, while asking for it by number throws.
    f.Truncate(337 + 100);
  }
  platform::File f = fs_.Open("NoPage.Cfg", platform::OpenMode::kRead);
  const auto records = ReadNoPageRecords(f);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "A");
  EXPECT_THROW(ReadNoPageRecordAt(f, 1), platform::RunTimeError);
}

TEST_F(RecordFiles, MacroFileByRecordNumber) {
  {
    platform::File f = fs_.Create("Macro.Cfg");
    for (std::size_t i = 0; i < kMacroRecordCount; ++i) WriteMacroEntryAt(f, i, NewMacroEntry(1));
    MacroEntry e = NewMacroEntry(9);
    e.keyword = "BRB";
    e.replacement = "Be Right Back";
    WriteMacroEntryAt(f, 114, e);
  }
  EXPECT_EQ(fs_.SizeOf("MACRO.CFG"), kMacroFileSize);
  platform::File f = fs_.Open("Macro.Cfg", platform::OpenMode::kRead);
  const auto entries = ReadMacroEntries(f);
  ASSERT_EQ(entries.size(), kMacroRecordCount);
  EXPECT_EQ(entries[114].keyword, "BRB");
  EXPECT_EQ(entries[114].colour, 9);
  EXPECT_TRUE(entries[0].keyword.empty());
}

}  // namespace
}  // namespace vel
