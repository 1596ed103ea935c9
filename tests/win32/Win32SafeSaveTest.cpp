// The safe save on Windows: the old file stays byte for byte when the
// writing fails, and on success the new file takes its place with the old
// one's attributes, leaving nothing beside it.

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/RunTimeError.h"
#include "platform/win32/Win32Text.h"
#include "win32/Win32Directory.h"

namespace vel::platform::win32 {
namespace {

class Win32SafeSaveTest : public Win32Directory {
 protected:
  // The content goes through the callback that SaveReplacing runs on the File it provides; the
  // failure test below passes callbacks that throw at the same point.
  void Save(std::string_view dos_path, std::string_view content) const {
    files_.SaveReplacing(dos_path, [&](File& file) { file.Write(Bytes(content)); });
  }
  DWORD Attributes(std::string_view relative) const {
    return ::GetFileAttributesW(Widen(Host(relative)).c_str());
  }
};

TEST_F(Win32SafeSaveTest, ReplacesTheFileKeepingItsAttributes) {
  struct Case {
    const char* what;
    DWORD attributes;
  };
  const Case cases[] = {
      {"archive", FILE_ATTRIBUTE_ARCHIVE},
      {"hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
      {"hidden system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old text is longer than the new one, so a file merely overwritten from its start would
    // show a leftover tail.
    Put("NOPAGE.CFG", "the old list, longer than the new one");
    ASSERT_TRUE(::SetFileAttributesW(Widen(Host("NOPAGE.CFG")).c_str(), c.attributes));
    // Saved under another spelling on purpose: the listing below must still show "NOPAGE.CFG", the
    // old file's own.
    Save("NoPage.Cfg", "new");
    EXPECT_EQ(Get("NOPAGE.CFG"), "new");
    // The archive bit is left out of the comparison because Windows sets it by itself when a file
    // is written. For "hidden", only the hidden bit remains on both sides.
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    EXPECT_EQ(Attributes("NOPAGE.CFG") & kept, c.attributes & kept);
    EXPECT_EQ(files_.Find(".", "*.*"), std::vector<std::string>{"NOPAGE.CFG"});
    // Hidden and system attributes would make Put's plain open for writing fail in the next round,
    // so they are cleared before the file is deleted.
    ASSERT_TRUE(::SetFileAttributesW(Widen(Host("NOPAGE.CFG")).c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_EQ(files_.Delete("NOPAGE.CFG"), 0);
  }
}

TEST_F(Win32SafeSaveTest, AFailureWhileWritingLeavesTheOldFileAndNoNewOne) {
  struct Case {
    const char* what;
    std::function<void(File&)> write;
  };
  // One callback fails with bytes already written, the other before any and with a different
  // exception type, so the cleaning up can depend on neither.
  const Case cases[] = {
      {"a run-time error half way",
       [](File& file) {
         file.Write(Bytes("half"));
         throw RunTimeError(101, "disk write error");
       }},
      {"another failure before writing", [](File&) { throw std::runtime_error("no record"); }},
  };
  // Written once, outside the loop: the second case also relies on the first having left the file
  // whole.
  Put("Macro.Cfg", "the old macros");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_ANY_THROW(files_.SaveReplacing("MACRO.CFG", c.write));
    EXPECT_EQ(Get("Macro.Cfg"), "the old macros");
    EXPECT_EQ(files_.Find(".", "*.*"), std::vector<std::string>{"Macro.Cfg"});
  }
}

TEST_F(Win32SafeSaveTest, AFileOpenElsewhereIsReplacedUnderIt) {
  // Another node may hold the file open (deny-none) while VelConf saves it.
  Put("Velmora.Cfg", "old");
  // The reader stays open across the save. It still reads "old" afterwards because the name is
  // given to a new file and the old one's contents are not rewritten.
  File reader = files_.Open("Velmora.Cfg", OpenMode::kRead);
  Save("Velmora.Cfg", "new settings");
  EXPECT_EQ(Get("Velmora.Cfg"), "new settings");
  EXPECT_EQ(ReadAll(reader), "old") << "the open handle keeps the file it opened";
}

TEST_F(Win32SafeSaveTest, CreatesANewFileAndLeavesATakenTemporaryNameAlone) {
  // With this name taken, the save must neither overwrite the file nor remove it when tidying up.
  Put("Macro.$$$", "another program's");
  Save("Macro.Cfg", "first");
  EXPECT_EQ(Get("Macro.Cfg"), "first");
  EXPECT_EQ(Get("Macro.$$$"), "another program's");
  EXPECT_EQ(files_.Find(".", "*.*"), (std::vector<std::string>{"Macro.$$$", "Macro.Cfg"}));
}

TEST_F(Win32SafeSaveTest, RefusesADirectory) {
  ASSERT_TRUE(::CreateDirectoryW(Widen(Host("Velmora.Cfg")).c_str(), nullptr));
  EXPECT_THROW(Save("Velmora.Cfg", "x"), RunTimeError);
  // Find leaves directories out, so the empty list means that no temporary file stayed behind.
  EXPECT_EQ(files_.Find(".", "*.*"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vel::platform::win32
