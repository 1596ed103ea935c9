/*
 * Runs the converter on a test host and compares the bytes, the console lines and the files left
 * in the directory with what the fixture predicts. Each test makes its own host and writes the
 * configuration before the run, since the converter takes its input from there. The successful
 * conversion is checked field by field, and the other tests cover the file's name and rights, the
 * refusals, a second run and a failed write.
 */
#include "converter/ConfigConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ByteFixture.h"
#include "converter/Config360Fixture.h"
#include "platform/RunTimeError.h"
#include "platform/testing/TestHost.h"
#include "tests/support/FileRights.h"
#include "tests/support/FileSizeLimit.h"

namespace vel::converter {
namespace {

using platform::testing::TestHost;
using namespace vel::testing;

using namespace vel::converter::testing;

TEST(ConfigConverter, ConvertsA360File) {
  TestHost t;
  const Bytes old = Old360Fixture();
  t.WriteFile("Velmora.Cfg", old);
  EXPECT_EQ(RunConfigConverter(t.screen(), t.files()), 0);
  EXPECT_EQ(t.console().TranscriptLines(), ConversionLines());
  // The title in its class colours: upper case 7, lower case 15, digits 11, punctuation 9.
  const std::pair<int, int> title_colours[] = {{1, 7}, {2, 15}, {10, 11}, {11, 9}};
  // The title is on row 2 because an empty line is printed before it. In "Velmora v3.60" column 10
  // is the 3 and column 11 the point; the low four bits of the attribute are the text colour.
  for (const auto& [x, colour] : title_colours) {
    EXPECT_EQ(t.screen().At(x, 2).attr & 0x0f, colour) << "column " << x;
  }
  EXPECT_FALSE(t.FileExists("Velmora.$$$"));

  const Bytes n = t.ReadFile("Velmora.Cfg").value();
  ASSERT_EQ(n.size(), 2625u);
  EXPECT_EQ(std::string(n.begin(), n.begin() + 80), PaddedTo80("Velmora v3.80 \355 Configuration File"));
  EXPECT_EQ(Bytes(n.begin() + 80, n.begin() + 206), Bytes(old.begin() + 80, old.begin() + 206))
      << "the fields up to the BBS name keep their places";

  for (int day = 1; day <= 7; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    const SlotRange want = kExpectedSlots[day - 1];
    for (int slot = 1; slot <= 48; ++slot) {
      const bool set = want.first != 0 && slot >= want.first && slot <= want.last;
      // Each day takes 48 bytes, one per slot, and days and slots both count from 1. Sunday's
      // first open slot, 19, is therefore at 206 + 0 + 18 = 224.
      EXPECT_EQ(n[206 + 48 * (day - 1) + (slot - 1)], set ? 1 : 0) << "slot " << slot;
    }
  }
  for (const MovedString& s : MovedStrings()) {
    SCOPED_TRACE(s.text);
    EXPECT_EQ(TextAt(n, s.new_offset), s.text);
  }
  // The flags move as one block from 1884 to 2608, so the old 1890 ends up at 2614.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(n[2608 + i], kOldFlags[i]) << "flag " << i;
  EXPECT_EQ(n[2614], 1) << "remoteAccessMode from 1890";
  // The last byte of the new layout has no counterpart in the old file and starts as 0.
  EXPECT_EQ(n[2624], 0) << "allowCtrlGBeep";
  // This text and the next are new as well. Each takes 101 bytes, which fills the space from the
  // last moved string to the flags at 2608.
  EXPECT_EQ(TextAt(n, 2406), "The SysOp Will Next Be Available From @Y To @Z.");
  EXPECT_EQ(TextAt(n, 2507), "The SysOp Will Not Be Available For Chat Until Tomorrow.");
}

TEST(ConfigConverter, KeepsTheOldEndOfTextByteAndTheFileNameAsFound) {
  TestHost t;
  Bytes old = Old360Fixture();
  // The fixture has 26 here; a 0 shows that the byte is copied and not written afresh.
  old[80] = 0;
  t.WriteFile("VELMORA.CFG", old);
  EXPECT_EQ(RunConfigConverter(t.screen(), t.files()), 0);
  EXPECT_EQ(t.files().Find(".", "*.*"), std::vector<std::string>{"VELMORA.CFG"})
      << "the name as found, and no second file beside it";
  const Bytes n = t.ReadFile("VELMORA.CFG").value();
  ASSERT_EQ(n.size(), 2625u);
  EXPECT_EQ(n[80], 0);
}

// The converted file stands in the old one's place with the old one's access
// rights (the permission bits, or on Windows the attributes), whatever a new
// file would get.
TEST(ConfigConverter, TheNewFileKeepsTheAccessRightsOfTheOld) {
  for (const platform::testing::FileRights rights : platform::testing::RightsUnlikeANewFiles()) {
    SCOPED_TRACE(rights);
    TestHost t;
    t.WriteFile("Velmora.Cfg", Old360Fixture());
    const std::string path = t.files().HostPath("Velmora.Cfg");
    platform::testing::SetFileRights(path, rights);
    ASSERT_EQ(RunConfigConverter(t.screen(), t.files()), 0);
    // The size is checked first, because a file that was never converted would keep its rights too
    // and pass the comparison below.
    ASSERT_EQ(t.ReadFile("Velmora.Cfg").value().size(), 2625u);
    EXPECT_EQ(platform::testing::FileRightsOf(path), rights);
  }
}

TEST(ConfigConverter, RefusalsLeaveTheFileUntouched) {
  struct Case {
    const char* name;
    std::size_t size;  // 0 = no file
    std::string message;
  };
  const Case cases[] = {
      {"no file", 0, "Velmora.Cfg Not Found.."},
      {"current layout", 2625, "Version Converter Need Not Be Run, Velmora.Cfg Is In v3.80 Format"},
      {"unknown size", 2000, "Velmora.Cfg Is NOT In Velmora v3.60 Format. It Can Not Be Converted"},
      {"one byte short of 3.60", 1899, "Velmora.Cfg Is NOT In Velmora v3.60 Format. It Can Not Be Converted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost t;
    Bytes content = Old360Fixture();
    // The fixture is cut or filled up with 0x5A to the wanted size. At 2625 bytes it still begins
    // with the v3.60 title and is nevertheless reported as v3.80, so the size decides and not the
    // title. At 1899 only the last flag is gone, which is enough for a refusal.
    content.resize(c.size, 0x5A);
    if (c.size != 0) t.WriteFile("Velmora.Cfg", content);
    // A refusal also returns 0, so only the message tells it from a conversion.
    EXPECT_EQ(RunConfigConverter(t.screen(), t.files()), 0);
    EXPECT_EQ(t.console().TranscriptLines(), WithTitle({c.message}));
    if (c.size == 0) {
      EXPECT_FALSE(t.FileExists("Velmora.Cfg"));
    } else {
      EXPECT_EQ(t.ReadFile("Velmora.Cfg"), content);
    }
    EXPECT_FALSE(t.FileExists("Velmora.$$$"));
  }
}

TEST(ConfigConverter, SecondRunNeedNotBeRun) {
  TestHost t;
  t.WriteFile("Velmora.Cfg", Old360Fixture());
  ASSERT_EQ(RunConfigConverter(t.screen(), t.files()), 0);
  const auto converted = t.ReadFile("Velmora.Cfg");
  // Without this the lines of the first run would stand before those compared below.
  t.console().Clear();
  EXPECT_EQ(RunConfigConverter(t.screen(), t.files()), 0);
  EXPECT_EQ(t.console().TranscriptLines(),
            WithTitle({"Version Converter Need Not Be Run, Velmora.Cfg Is In v3.80 Format"}));
  EXPECT_EQ(t.ReadFile("Velmora.Cfg"), converted);
}

// A write that fails half way (as on a full disk) keeps the 3.60 file and
// leaves no new file behind.
TEST(ConfigConverter, WriteFailureKeepsThe360File) {
  TestHost t;
  const Bytes old = Old360Fixture();
  t.WriteFile("Velmora.Cfg", old);
  {
    // 1000 bytes are fewer than the 2625 of the new file, so the write breaks off part of the way.
    // The block confines the limit to this one run.
    platform::testing::FileSizeLimit limit(1000);
    EXPECT_THROW(RunConfigConverter(t.screen(), t.files()), platform::RunTimeError);
  }
  EXPECT_EQ(t.ReadFile("Velmora.Cfg"), old);
  EXPECT_EQ(t.files().Find(".", "*.*"), std::vector<std::string>{"Velmora.Cfg"});
  const auto lines = t.console().TranscriptLines();
  ASSERT_FALSE(lines.empty());
  // The last line shows that the run got past creating the file and failed while writing it.
  EXPECT_EQ(lines.back(), "Writing Velmora.Cfg (v3.80) ..");
}

}  // namespace
}  // namespace vel::converter
