// The conversion of a configuration reached through a link, and of one
// another user owns: what only the POSIX host has.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converter/Config360Fixture.h"
#include "converter/ConfigConverter.h"
#include "platform/testing/TestHost.h"

namespace vel::converter {
namespace {

using platform::testing::TestHost;
using namespace vel::converter::testing;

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
  EXPECT_EQ(t.console().TranscriptLines(), ConversionLines());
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
