// Starting VelConf with and without a configuration, saving and leaving.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VelConfRun.h"
#include "common/MacroEntry.h"
#include "tests/support/FileSizeLimit.h"

namespace {

using vel::ConfigRecord;
using vel::config_tool::testing::MenuKeys;
using vel::config_tool::testing::ReadConfig;
using vel::config_tool::testing::RunToEnd;
using vel::config_tool::testing::WriteConfig;
using vel::platform::testing::TestHost;
namespace key = vel::platform::key;

// Each row gets its own newline, so a search in the result finds only text that lies within a
// single row; a phrase wrapped over two rows is missed.
std::string ScreenText(TestHost& t) {
  std::string text;
  for (const std::string& row : t.screen().Text()) text += row + "\n";
  return text;
}

TEST(StartUp, AnEmptyDirectoryGetsTheDefaultsAfterBothInstallationPages) {
  TestHost t;
  // Only Enter turns a page.
  t.keyboard().Type("x ").Key(key::kEnter).Key(key::kEscape).Key(key::kEnter);
  // The whole script is queued before the run starts. MenuKeys counts from item 1 of menu 1, so
  // this is two Downs and an Enter, right only once both pages are gone.
  MenuKeys(t.keyboard()).ExitWithoutSave();
  const auto end = RunToEnd(t);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.closing_text, "\r\nThank you for using Velmora v3.80 Program Configuration Utility\r\n");
  // Nothing left over means the pages swallowed "x", the space and Escape, and the run ended on
  // the very last Enter.
  EXPECT_EQ(t.keyboard().pending(), 0u);
  // The script leaves without saving, so the defaults must have been written before the exit.
  const auto bytes = t.ReadFile("Velmora.Cfg");
  ASSERT_TRUE(bytes);
  const auto expected = vel::WriteConfigRecord(vel::DefaultConfigRecord());
  EXPECT_EQ(*bytes, std::vector<std::uint8_t>(expected.begin(), expected.end()));
  EXPECT_NE(ScreenText(t).find("Thank you for using Velmora v3.80 Program Configuration Utility"),
            std::string::npos);
}

TEST(StartUp, AnExistingConfigurationGoesStraightToTheMenus) {
  TestHost t;
  ConfigRecord config = vel::DefaultConfigRecord();
  config.bbsName = "Kept Board";
  WriteConfig(t, config);
  // No Enter is queued for the installation pages: if they appeared, they would take these keys
  // and the exit would not be reached.
  MenuKeys(t.keyboard()).ExitWithoutSave();
  EXPECT_EQ(RunToEnd(t).exit_code, 0);
  EXPECT_EQ(ReadConfig(t).bbsName, "Kept Board");
}

// A read-only Macro.Cfg of the SysOp's is made writable for him at the start,
// so the macro editor can write it; nobody else gains a right.
TEST(StartUp, AReadOnlyMacroFileBecomesWritableForItsOwnerOnly) {
  namespace fs = std::filesystem;
  using P = fs::perms;
  struct Case {
    P before;
    P after;
  };
  // Only the owner's write bit may be added: octal 444 becomes 644, 400 becomes 600, 640 stays as
  // it is, and 000 becomes 200.
  const Case cases[] = {
      {P::owner_read | P::group_read | P::others_read,
       P::owner_read | P::owner_write | P::group_read | P::others_read},
      {P::owner_read, P::owner_read | P::owner_write},
      {P::owner_read | P::owner_write | P::group_read, P::owner_read | P::owner_write | P::group_read},
      {P::none, P::owner_write},
  };
  for (const Case& c : cases) {
    // The trace prints the mode in decimal, so 292 stands for octal 444 and 416 for 640.
    SCOPED_TRACE(static_cast<int>(c.before));
    TestHost t;
    WriteConfig(t, vel::DefaultConfigRecord());
    t.WriteFile("Macro.Cfg", std::vector<std::uint8_t>(vel::kMacroFileSize, 0));
    // The mode is set last because the file has to be written first; replace discards whatever
    // bits its creation gave it.
    fs::permissions(t.HostPathOf("Macro.Cfg"), c.before, fs::perm_options::replace);
    MenuKeys(t.keyboard()).ExitWithoutSave();
    EXPECT_EQ(RunToEnd(t).exit_code, 0);
    EXPECT_EQ(fs::status(t.HostPathOf("Macro.Cfg")).permissions(), c.after);
  }
}

TEST(StartUp, AFileOfAnotherSizeIsRefusedUntouched) {
  // 2624 and 2626 lie one byte either side of the 2625 a saved configuration has, so only an exact
  // match is accepted.
  for (std::size_t size : {std::size_t{1900}, std::size_t{2624}, std::size_t{2626}}) {
    SCOPED_TRACE(size);
    TestHost t;
    std::vector<std::uint8_t> bytes(size, 'q');
    t.WriteFile("Velmora.Cfg", bytes);
    // No keys are scripted: the refusal has to end the run by itself, and still with exit code 0.
    EXPECT_EQ(RunToEnd(t).exit_code, 0);
    EXPECT_NE(ScreenText(t).find(
                  "\371 Please Run Version Converter : Velmora v3.60 \315\315\020 Velmora v3.80 \371"),
              std::string::npos)
        << ScreenText(t);
    EXPECT_EQ(*t.ReadFile("Velmora.Cfg"), bytes);
  }
}

TEST(Leaving, ExitWithoutSaveKeepsTheFileAsAtTheLastSave) {
  TestHost t;
  WriteConfig(t, vel::DefaultConfigRecord());
  MenuKeys keys(t.keyboard());
  // One MenuKeys serves the whole script, since it remembers the menu and item reached. From menu
  // 1 to 5 is four Rights, and back again (1 - 5 + 8) % 8 = 4 more, wrapping round the eight
  // menus.
  keys.Choose(5, 1).Replace("Saved Name").Choose(1, 2);  // Save Without Exit
  keys.Choose(5, 1).Replace("Dropped Name").Choose(1, 2);
  keys.Choose(5, 1).Replace("Never Saved").ExitWithoutSave();
  EXPECT_EQ(RunToEnd(t).exit_code, 0);
  EXPECT_EQ(t.ReadFile("Velmora.Cfg")->size(), 2625u);
  // Despite its wording, "Dropped Name" was stored by the second save; only "Never Saved" was left
  // in memory at the exit.
  EXPECT_EQ(ReadConfig(t).bbsName, "Dropped Name");
  EXPECT_FALSE(std::filesystem::exists(t.HostPathOf("Velmora.$$$")));
}

// The old file stays byte for byte and the SysOp is told; his changes stay
// in memory, so a later save (here with room again) writes them.
TEST(Saving, AFailedSaveLeavesTheOldFileAndSaysSo) {
  TestHost t;
  ConfigRecord old = vel::DefaultConfigRecord();
  old.bbsName = "Old Board";
  WriteConfig(t, old);
  const auto old_bytes = *t.ReadFile("Velmora.Cfg");
  MenuKeys keys(t.keyboard());
  // Item 1 is Save & Exit, but the failed save keeps the run going. The 'x' is consumed after the
  // failure, and the exit then counts on from item 1.
  keys.Choose(5, 1).Replace("New Board").Choose(1, 1).Key('x');
  keys.ExitWithoutSave();
  {
    // The limit is far below the 2625 bytes of a record. It starts only after WriteConfig, whose
    // file would not fit either, and covers just the run.
    vel::platform::testing::FileSizeLimit full_disk(100);
    EXPECT_EQ(RunToEnd(t).exit_code, 0);
  }
  EXPECT_EQ(*t.ReadFile("Velmora.Cfg"), old_bytes);
  EXPECT_NE(t.console().transcript().find("Velmora.Cfg NOT saved, it is as it was: "), std::string::npos);
  EXPECT_EQ(t.keyboard().pending(), 0u);
}

TEST(Saving, AReadOnlyDirectoryLeavesTheOldFile) {
  TestHost t;
  WriteConfig(t, vel::DefaultConfigRecord());
  const auto old_bytes = *t.ReadFile("Velmora.Cfg");
  namespace fs = std::filesystem;
  // Without write permission on the directory no entry can be created, renamed or removed in it,
  // though the existing file keeps its own mode.
  fs::permissions(t.dir(), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  // Root passes permission checks, so a trial creation shows whether the restriction holds; the
  // error_code overload reports failure without throwing.
  const bool can_still_write = [&] {
    std::error_code error;
    fs::create_directory(t.HostPathOf("probe"), error);
    return !error;
  }();
  if (can_still_write) {
    // GTEST_SKIP returns from the test at once, so the rights must be given back before it.
    fs::permissions(t.dir(), fs::perms::owner_all, fs::perm_options::replace);
    GTEST_SKIP() << "running with rights that ignore the directory's (root)";
  }
  MenuKeys keys(t.keyboard());
  keys.Choose(5, 1).Replace("New Board").Choose(1, 2).Key('x');
  keys.ExitWithoutSave();
  EXPECT_EQ(RunToEnd(t).exit_code, 0);
  fs::permissions(t.dir(), fs::perms::owner_all, fs::perm_options::replace);
  EXPECT_EQ(*t.ReadFile("Velmora.Cfg"), old_bytes);
  EXPECT_NE(t.console().transcript().find("Velmora.Cfg NOT saved, it is as it was: "), std::string::npos);
}

}  // namespace
