#include "converter/ConfigConverter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/ByteFixture.h"
#include "platform/RunTimeError.h"
#include "platform/testing/TestHost.h"
#include "tests/support/FileSizeLimit.h"

namespace vel::converter {
namespace {

using platform::testing::TestHost;
using namespace vel::testing;

struct MovedString {
  std::size_t old_offset;
  std::size_t new_offset;
  std::string text;
};

constexpr char kGreeting70[] = "Hello @F, this greeting of the old version is exactly seventy chars...";
static_assert(sizeof(kGreeting70) == 71);

// One distinct text per moved string field, at its 3.60 and current offsets.
const std::vector<MovedString>& MovedStrings() {
  static const std::vector<MovedString> strings = {
      {290, 542, "C:\\UTIL\\SHELL.EXE"},
      {361, 613, "C:\\RA\\QEDIT.EXE"},
      {432, 684, "C:\\RA\\MSGBASE\\"},
      {503, 755, "Old Origin"},
      {574, 826, "Talk To The SysOp"},
      {635, 887, "C:\\RA\\RA.LOG"},
      {696, 948, "SECRET"},
      {757, 1009, "Jane Operator"},
      {818, 1070, "OLDPAGE.VEL"},
      {879, 1131, "OLDVIP.VEL"},
      {940, 1192, "GRAB.TXT"},
      {1001, 1253, "Co One"},
      {1062, 1314, "Co Two"},
      {1123, 1375, "Co Three"},
      {1184, 1436, "The Boss"},
      {1245, 1497, kGreeting70},
      {1316, 1598, "Why chat?"},
      {1387, 1699, "Paging.."},
      {1458, 1800, "Editing.."},
      {1529, 1901, "In DOS.."},
      {1600, 2002, "Viewing.."},
      {1671, 2103, "Help.."},
      {1742, 2204, "Leave a message?"},
      {1813, 2305, "Not here."},
  };
  return strings;
}

// Page times for Sunday to Saturday.
const char* const kStarts[7] = {"09:00", "00:00", "8:30", "12:00", "22:00", "00:00", "23:30"};
const char* const kEnds[7] = {"17:30", "00:00", "17:00", "22:00", "12:00", "24:00", "24:00"};
struct SlotRange {
  int first;  // 0 = none
  int last;
};
const SlotRange kExpectedSlots[7] = {{19, 35}, {0, 0}, {18, 34}, {25, 44}, {0, 0}, {1, 48}, {48, 48}};

// The 16 flags at 1884..1899; remoteAccessMode (1890) set.
const int kOldFlags[16] = {1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0};

// A 3.60 Velmora.Cfg, byte by byte from its file layout.
Bytes Old360Fixture() {
  Bytes b(1900, 0);
  PutText(b, 0, PaddedTo80("Velmora v3.60 Configuration File"));
  b[80] = 26;
  b[81] = '<';
  b[82] = '>';
  PutInt16(b, 83, 45);
  PutInt16(b, 85, 7);
  PutInt16(b, 87, 9);
  PutInt16(b, 89, 4);
  PutInt16(b, 91, 3);
  PutInt16(b, 93, 14);
  PutInt16(b, 95, 70);
  PutInt16(b, 97, 12);
  PutInt16(b, 99, 50000);
  b[101] = 2;
  PutText(b, 102, "\332\277\300\331\304\263");
  b[108] = 72;
  for (int k = 1; k <= 18; ++k) PutInt16(b, 107 + 2 * k, k == 18 ? 0x1234 : k % 15 + 1);
  PutString(b, 145, "Old BBS");
  for (int day = 0; day < 7; ++day) {
    PutString(b, 206 + 6 * day, kStarts[day]);
    PutString(b, 248 + 6 * day, kEnds[day]);
  }
  for (const MovedString& s : MovedStrings()) PutString(b, s.old_offset, s.text);
  for (int i = 0; i < 16; ++i) b[1884 + i] = static_cast<std::uint8_t>(kOldFlags[i]);
  return b;
}

std::string TextAt(const Bytes& b, std::size_t offset) {
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(offset) + 1,
                     b.begin() + static_cast<std::ptrdiff_t>(offset) + 1 + b[offset]);
}

const std::vector<std::string> kTitle = {"", "Velmora v3.60 To v3.80 Configuration Converter", ""};

std::vector<std::string> WithTitle(std::vector<std::string> lines) {
  lines.insert(lines.begin(), kTitle.begin(), kTitle.end());
  return lines;
}

const std::vector<std::string> kConversionLines = WithTitle({
    "Beginning Conversion .. ",
    "Opening Velmora.Cfg (v3.60) ..",
    "Internal Data Converted ..",
    "Creating Velmora.Cfg (v3.80) ..",
    "Writing Velmora.Cfg (v3.80) ..",
    "Velmora.Cfg (v3.80) Successfully Created ..",
    "Process Complete - Thank you for choosing Velmora!",
    "",
    "Be sure to look over the configuration to be sure everything has been",
    "correctly converted. Also,  you may wish to run Velmora in a local test",
    "mode.",
    "",
});

TEST(ConfigConverter, ConvertsA360File) {
  TestHost t;
  const Bytes old = Old360Fixture();
  t.WriteFile("Velmora.Cfg", old);
  EXPECT_EQ(RunConfigConverter(t.screen(), t.files()), 0);
  EXPECT_EQ(t.console().TranscriptLines(), kConversionLines);
  // The title in its class colours: upper case 7, lower case 15, digits 11, punctuation 9.
  const std::pair<int, int> title_colours[] = {{1, 7}, {2, 15}, {10, 11}, {11, 9}};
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
      EXPECT_EQ(n[206 + 48 * (day - 1) + (slot - 1)], set ? 1 : 0) << "slot " << slot;
    }
  }
  for (const MovedString& s : MovedStrings()) {
    SCOPED_TRACE(s.text);
    EXPECT_EQ(TextAt(n, s.new_offset), s.text);
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(n[2608 + i], kOldFlags[i]) << "flag " << i;
  EXPECT_EQ(n[2614], 1) << "remoteAccessMode from 1890";
  EXPECT_EQ(n[2624], 0) << "allowCtrlGBeep";
  EXPECT_EQ(TextAt(n, 2406), "The SysOp Will Next Be Available From @Y To @Z.");
  EXPECT_EQ(TextAt(n, 2507), "The SysOp Will Not Be Available For Chat Until Tomorrow.");
}

TEST(ConfigConverter, KeepsTheOldEndOfTextByteAndTheFileNameAsFound) {
  TestHost t;
  Bytes old = Old360Fixture();
  old[80] = 0;
  t.WriteFile("VELMORA.CFG", old);
  EXPECT_EQ(RunConfigConverter(t.screen(), t.files()), 0);
  EXPECT_FALSE(t.FileExists("Velmora.Cfg")) << "no second file beside VELMORA.CFG";
  const Bytes n = t.ReadFile("VELMORA.CFG").value();
  ASSERT_EQ(n.size(), 2625u);
  EXPECT_EQ(n[80], 0);
}

// The converted file stands in the old one's place with the old one's access
// rights, whatever the creation mask would give a new file.
TEST(ConfigConverter, TheNewFileKeepsTheAccessRightsOfTheOld) {
  namespace fs = std::filesystem;
  for (const fs::perms rights : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                     fs::perms::group_write | fs::perms::others_read}) {
    SCOPED_TRACE(static_cast<int>(rights));
    TestHost t;
    t.WriteFile("Velmora.Cfg", Old360Fixture());
    const std::string path = t.files().HostPath("Velmora.Cfg");
    fs::permissions(path, rights, fs::perm_options::replace);
    ASSERT_EQ(RunConfigConverter(t.screen(), t.files()), 0);
    ASSERT_EQ(t.ReadFile("Velmora.Cfg").value().size(), 2625u);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, rights);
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
    content.resize(c.size, 0x5A);
    if (c.size != 0) t.WriteFile("Velmora.Cfg", content);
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
    platform::testing::FileSizeLimit limit(1000);
    EXPECT_THROW(RunConfigConverter(t.screen(), t.files()), platform::RunTimeError);
  }
  EXPECT_EQ(t.ReadFile("Velmora.Cfg"), old);
  EXPECT_EQ(t.files().Find(".", "*.*"), std::vector<std::string>{"Velmora.Cfg"});
  const auto lines = t.console().TranscriptLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Writing Velmora.Cfg (v3.80) ..");
}

// Whatever stands under the name of the new file (here a link to another
// file) is neither followed nor removed: the new file gets another name.
TEST(ConfigConverter, ALinkInPlaceOfTheNewFileIsNotFollowed) {
  namespace fs = std::filesystem;
  TestHost t;
  t.WriteFile("Velmora.Cfg", Old360Fixture());
  t.WriteTextFile("other/Precious.Dat", "keep me");
  fs::create_symlink("other/Precious.Dat", t.HostPathOf("Velmora.$$$"));
  ASSERT_EQ(RunConfigConverter(t.screen(), t.files()), 0);
  EXPECT_EQ(t.ReadFile("Velmora.Cfg").value().size(), 2625u);
  EXPECT_EQ(t.ReadTextFile("other/Precious.Dat"), "keep me");
  EXPECT_TRUE(fs::is_symlink(t.HostPathOf("Velmora.$$$")));
  EXPECT_EQ(fs::read_symlink(t.HostPathOf("Velmora.$$$")), "other/Precious.Dat");
  EXPECT_EQ(t.files().Find(".", "*.*"), (std::vector<std::string>{"Velmora.$$$", "Velmora.Cfg"}))
      << "no new file left behind under another name";
}

// A configuration that several nodes share through a link is converted
// where it lives, and every node's link then leads to the converted file.
TEST(ConfigConverter, ALinkedConfigurationIsConvertedWhereItLives) {
  namespace fs = std::filesystem;
  TestHost t;
  t.WriteFile("shared/Velmora.Cfg", Old360Fixture());
  t.MakeDirectory("node1");
  fs::create_symlink("../shared/Velmora.Cfg", t.HostPathOf("node1/Velmora.Cfg"));
  platform::FileSystem node1(t.HostPathOf("node1"), t.env(), t.host().termination);
  ASSERT_EQ(RunConfigConverter(t.screen(), node1), 0);
  EXPECT_EQ(t.console().TranscriptLines(), kConversionLines);
  EXPECT_TRUE(fs::is_symlink(t.HostPathOf("node1/Velmora.Cfg")));
  EXPECT_EQ(fs::read_symlink(t.HostPathOf("node1/Velmora.Cfg")), "../shared/Velmora.Cfg");
  EXPECT_EQ(t.ReadFile("shared/Velmora.Cfg").value().size(), 2625u);
  EXPECT_EQ(t.files().Find("shared", "*.*"), std::vector<std::string>{"Velmora.Cfg"});
  EXPECT_EQ(t.files().Find("node1", "*.*"), std::vector<std::string>{"Velmora.Cfg"});
}

// Run as root on the BBS user's file, the converted file stays the BBS
// user's, so the door running as that user can still open it.
TEST(ConfigConverter, AsRootTheConvertedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file as another user";
  TestHost t;
  t.WriteFile("Velmora.Cfg", Old360Fixture());
  const std::string path = t.HostPathOf("Velmora.Cfg");
  ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(RunConfigConverter(t.screen(), t.files()), 0);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 2625);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace vel::converter
