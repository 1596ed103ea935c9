// The safe save: a failure leaves the old file byte for byte, and the save
// never writes anything but a regular file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/RunTimeError.h"
#include "platform/testing/TempDirectory.h"
#include "tests/support/FileContents.h"

namespace vel::platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileText;

// Each test gets a temporary directory of its own with a FileSystem rooted in it. C++ builds
// members in declaration order, so dir_ and env_ have to stay above files_, which is constructed
// from both.
class SafeSaveTest : public ::testing::Test {
 protected:
  std::string Host(const std::string& relative) const { return dir_.path() + "/" + relative; }
  void Put(const std::string& relative, const std::string& content) {
    std::ofstream(Host(relative), std::ios::binary) << content;
  }
  std::string Get(const std::string& relative) const { return ReadFileText(Host(relative)); }
  // Directory iteration has no promised order, so the names are sorted before they are compared.
  // Comparing the whole listing also catches a work file that a save left lying around.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  void Save(const std::string& dos_path, const std::string& content) const {
    files_.SaveReplacing(dos_path, [&](File& file) {
      file.Write(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
    });
  }

  testing::TempDirectory dir_;
  MapEnvironment env_;
  FileSystem files_{dir_.path(), env_, kNoTermination};
};

TEST_F(SafeSaveTest, ReplacesTheFileFoundCaseBlindKeepingItsRights) {
  // The old content is longer than the new, so a save that overwrote the file without shortening
  // it would leave a visible tail.
  Put("MACRO.CFG", "old content, longer than the new");
  fs::permissions(Host("MACRO.CFG"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::perm_options::replace);
  // The spelling differs from the name on disk. The listing below must still show one file, under
  // its old spelling.
  Save("Macro.Cfg", "new");
  EXPECT_EQ(Get("MACRO.CFG"), "new");
  EXPECT_EQ(fs::status(Host("MACRO.CFG")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(), std::vector<std::string>{"MACRO.CFG"});
}

TEST_F(SafeSaveTest, CreatesAFileThatIsNotThereYet) {
  Save("NoPage.Cfg", "first");
  EXPECT_EQ(Get("NoPage.Cfg"), "first");
  EXPECT_EQ(Names(), std::vector<std::string>{"NoPage.Cfg"});
}

TEST_F(SafeSaveTest, AFailureWhileWritingLeavesTheOldFileAndNoNewOne) {
  Put("Velmora.Cfg", "the old record");
  EXPECT_THROW(files_.SaveReplacing("Velmora.Cfg",
                                    [](File& file) {
                                      // Ten bytes go out before the throw, so the failure strikes
                                      // a new file that is already partly written, not an empty
                                      // one.
                                      file.Write(std::vector<std::uint8_t>(10, 'x'));
                                      throw RunTimeError(doserr::kDiskWriteError, "disk full");
                                    }),
               RunTimeError);
  EXPECT_EQ(Get("Velmora.Cfg"), "the old record");
  EXPECT_EQ(Names(), std::vector<std::string>{"Velmora.Cfg"});
}

// A file of an earlier save that died, or one another program has open,
// stays as it is; the new file takes another name.
TEST_F(SafeSaveTest, ATakenNewFileNameIsLeftAlone) {
  Put("Velmora.Cfg", "old");
  Put("Velmora.$$$", "someone else's");
  Save("Velmora.Cfg", "new");
  EXPECT_EQ(Get("Velmora.Cfg"), "new");
  EXPECT_EQ(Get("Velmora.$$$"), "someone else's");
  // In byte order '$' (0x24) comes before 'C' (0x43), which puts the taken name first.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Velmora.$$$", "Velmora.Cfg"}));
}

TEST_F(SafeSaveTest, RefusesWhatIsNotARegularFile) {
  fs::create_directory(Host("dir"));
  ASSERT_EQ(::mkfifo(Host("fifo").c_str(), 0600), 0);
  fs::create_symlink("missing/file", Host("dangling"));
  // The link exists and resolves, but to a character device. A check that merely asks whether the
  // target is there would let it through.
  fs::create_symlink("/dev/null", Host("device"));
  for (const char* name : {"dir", "fifo", "dangling", "device"}) {
    SCOPED_TRACE(name);
    // The listing is taken anew for each name, so a work file left by one refused save is blamed
    // on the right case.
    const auto before = Names();
    try {
      Save(name, "new");
      ADD_FAILURE() << "saved";
    } catch (const RunTimeError& error) {
      EXPECT_NE(error.code(), 0);
    }
    EXPECT_EQ(Names(), before);
  }
  // The listing compares names alone. A link or fifo replaced by a regular file of the same name
  // would pass it, hence these two checks of the type.
  EXPECT_TRUE(fs::is_symlink(Host("dangling")));
  EXPECT_TRUE(fs::is_fifo(Host("fifo")));
}

}  // namespace
}  // namespace vel::platform
