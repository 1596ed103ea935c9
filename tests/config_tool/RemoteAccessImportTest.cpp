// A new configuration on a machine with RemoteAccess takes its first values
// from Config.Ra. The fixture is laid out here from RemoteAccess's own
// offsets, not from the reader's table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ConfigRecord.h"
#include "config_tool/ConfigFile.h"
#include "platform/RunTimeError.h"
#include "platform/testing/TestHost.h"

namespace {

using vel::config_tool::NewConfig;

// An in-memory image of Config.Ra, filled field by field at fixed offsets. The setters return the
// object, so calls can be chained and a later call overrides an earlier one.
class ConfigRa {
 public:
  // Every day starts with the page window 00:00 to 00:00, which lets no paging through. A time
  // takes 6 bytes, a length byte and five characters, so seven start times fill 595 to 636 and the
  // end times follow from 637.
  ConfigRa() : bytes_(6331, 0) {
    for (int day = 0; day < 7; ++day) {
      Text(595 + 6 * day, "00:00");
      Text(637 + 6 * day, "00:00");
    }
  }
  ConfigRa& Text(std::size_t offset, std::string_view text) {
    // Texts are stored Pascal style, the length byte before the characters. Bytes left over from a
    // longer earlier text are not cleared; the length alone tells where the text ends.
    bytes_[offset] = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) bytes_[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
    return *this;
  }
  ConfigRa& Byte(std::size_t offset, std::uint8_t value) {
    bytes_[offset] = value;
    return *this;
  }
  ConfigRa& Word(std::size_t offset, std::uint16_t value) {
    // Low byte first: 1200 is 0x04B0 and is stored as B0 04.
    bytes_[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    return *this;
  }
  // Days count from 1 here but from 0 in the constructor, hence day - 1: day 2, Monday, has its
  // start at 601 and its end at 643.
  ConfigRa& PageTimes(int day, std::string_view start, std::string_view end) {
    Text(595 + 6 * static_cast<std::size_t>(day - 1), start);
    return Text(637 + 6 * static_cast<std::size_t>(day - 1), end);
  }
  std::vector<std::uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The message path is given without its final backslash on purpose, since the import has to add
// it. The values differ from the defaults where a test must tell an imported field from an
// untouched one, as with the page duration of 45 against 30.
ConfigRa TypicalInstallation() {
  ConfigRa ra;
  ra.Text(1258, "The Velvet Board")
      .Text(1374, "Jane Sysop")
      .Text(995, "C:\\RA\\MSG")
      .Byte(2163, 12)
      .Text(1297, "Velvet Board, somewhere")
      .Byte(2330, '<')
      .Byte(2331, '>')
      .Text(1117, "C:\\EDIT\\QE.EXE")
      .PageTimes(2, "08:30", "17:00")
      .Byte(1498, 0)
      .Text(1410, "C:\\RA\\RA.LOG")
      .Word(1487, 45)
      .Word(1485, 1200);
  return ra;
}

// RA as a BBS sets it, a drive letter and a short path (the variable is
// taken to 40 characters, which a temporary directory may pass), the drive
// mapped to the test's directory.
void SetRemoteAccessDirectory(vel::platform::testing::TestHost& t) {
  t.env().Set("VELMORA_DRIVE_R", t.dir());
  t.env().Set("RA", "R:\\ra");
}

vel::config_tool::LoadedConfig ImportFrom(vel::platform::testing::TestHost& t, const ConfigRa& ra) {
  // The file lies in ra below the test's directory, which is where R:\ra leads once drive R is
  // mapped there.
  t.WriteFile("ra/Config.Ra", ra.bytes());
  SetRemoteAccessDirectory(t);
  return NewConfig(t.files(), t.env());
}

TEST(RemoteAccessImport, TakesTheInstallationsFieldsIntoTheNewConfiguration) {
  vel::platform::testing::TestHost t;
  const auto loaded = ImportFrom(t, TypicalInstallation());
  ASSERT_TRUE(loaded.remote_access_detected);
  const vel::ConfigRecord& c = loaded.config;
  EXPECT_EQ(c.bbsName, "The Velvet Board");
  EXPECT_EQ(c.sysopName, "Jane Sysop");
  EXPECT_EQ(c.msgBasePath, "C:\\RA\\MSG\\");
  EXPECT_EQ(c.boardNumber, 12);
  EXPECT_EQ(c.originLine, "Velvet Board, somewhere");
  EXPECT_EQ(c.leftNameBracket, '<');
  EXPECT_EQ(c.rightNameBracket, '>');
  EXPECT_EQ(c.externalEditor, "C:\\EDIT\\QE.EXE");
  EXPECT_FALSE(c.suspendTime);
  EXPECT_EQ(c.logFile, "C:\\RA\\RA.LOG");
  EXPECT_EQ(c.pageDuration, 45);
  EXPECT_EQ(c.maxPages, 1200);  // taken as it stands
  EXPECT_TRUE(c.remoteAccessMode);
  EXPECT_EQ(c.dropFileType, 1);

  // Monday 08:30 to 17:00 is slots 18 to 34; every other half hour of the week is closed.
  for (int day = 1; day <= 7; ++day) {
    for (int slot = 1; slot <= 48; ++slot) {
      SCOPED_TRACE("day " + std::to_string(day) + " slot " + std::to_string(slot));
      // Slot n begins (n - 1) half hours after midnight: slot 18 begins at 08:30 and slot 34 at
      // 16:30, ending at 17:00. Slot 35 would begin at the closing time and is therefore shut.
      EXPECT_EQ(c.pageHours.Allowed(day, slot), day == 2 && slot >= 18 && slot <= 34);
    }
  }
  // What Config.Ra does not hold keeps the defaults.
  EXPECT_EQ(c.greetingString, vel::DefaultConfigRecord().greetingString);
}

TEST(RemoteAccessImport, LimitsAndPathEnds) {
  struct Case {
    const char* name;
    std::uint16_t page_duration;
    std::string msg_base;
    int expected_duration;
    std::string expected_msg_base;
  };
  // The limit of 78 is inclusive. A value above it is dropped for the default 30, not lowered to
  // 78, while 0 is taken as it is. A path gets a backslash only when it is not empty and does not
  // already end in one.
  const Case cases[] = {
      {"a duration above 78 keeps the default", 100, "C:\\RA\\MSG\\", 30, "C:\\RA\\MSG\\"},
      {"78 is taken", 78, "D:\\MSG", 78, "D:\\MSG\\"},
      {"an empty path stays empty", 0, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vel::platform::testing::TestHost t;
    ConfigRa ra = TypicalInstallation();
    ra.Word(1487, c.page_duration).Text(995, c.msg_base);
    const auto loaded = ImportFrom(t, ra);
    EXPECT_EQ(loaded.config.pageDuration, c.expected_duration);
    EXPECT_EQ(loaded.config.msgBasePath, c.expected_msg_base);
  }
}

TEST(RemoteAccessImport, LongTextsAreCutToTheirFields) {
  vel::platform::testing::TestHost t;
  ConfigRa ra = TypicalInstallation();
  // The longest texts Config.Ra has room for before its next field.
  ra.Text(1297, std::string(76, 'O')).Text(1410, std::string(74, 'L'));
  const auto loaded = ImportFrom(t, ra);
  // 76 characters from 1297 end at 1373, just before the SysOp's name at 1374, and 74 from 1410
  // end at 1484, just before the word at 1485. The import then keeps the first 70 and the first
  // 60.
  EXPECT_EQ(loaded.config.originLine.str(), std::string(70, 'O'));
  EXPECT_EQ(loaded.config.logFile.str(), std::string(60, 'L'));
}

TEST(RemoteAccessImport, WithoutConfigRaTheDefaultsStay) {
  vel::platform::testing::TestHost t;
  // The RA variable is set and its directory exists, so it is the missing file alone that decides
  // against RemoteAccess.
  t.MakeDirectory("ra");
  SetRemoteAccessDirectory(t);
  const auto loaded = NewConfig(t.files(), t.env());
  EXPECT_FALSE(loaded.remote_access_detected);
  EXPECT_EQ(loaded.config, vel::DefaultConfigRecord());
}

TEST(RemoteAccessImport, AShortConfigRaIsARunTimeError) {
  vel::platform::testing::TestHost t;
  std::vector<std::uint8_t> bytes = TypicalInstallation().bytes();
  // One byte less than the full 6331. The length is what fails here, as each field the fixture
  // sets is still in place.
  bytes.resize(6330);
  t.WriteFile("ra/Config.Ra", bytes);
  SetRemoteAccessDirectory(t);
  EXPECT_THROW(NewConfig(t.files(), t.env()), vel::platform::RunTimeError);
}

}  // namespace
