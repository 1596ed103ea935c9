// Each kind of setting edited through the menus as the SysOp types it, and
// what reaches Velmora.Cfg.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "VelConfRun.h"
#include "common/AsciiText.h"

namespace {

using vel::ConfigRecord;
using vel::config_tool::testing::MenuKeys;
using vel::config_tool::testing::ReadConfig;
using vel::config_tool::testing::RunToEnd;
using vel::config_tool::testing::WriteConfig;
using vel::platform::testing::TestHost;
namespace key = vel::platform::key;
namespace scan = vel::platform::scan;

// Menu numbers count from 1, left to right; File is 1.
constexpr int kStrings = 2, kPaths = 3, kToggles = 4, kNames = 5, kColours = 6, kPageSetup = 7, kOther = 8;

// One edit: `keys` types it, starting from the menus and ending back in them, and
// `expected_change` makes the same change on a copy of the starting record. An empty
// `expected_change` says that nothing may change.
struct Case {
  const char* name;
  std::function<void(MenuKeys&)> keys;
  std::function<void(ConfigRecord&)> expected_change;
};

// Starts from a saved default configuration, runs the keys, saves and leaves.
void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  TestHost t;
  const ConfigRecord before = vel::DefaultConfigRecord();
  WriteConfig(t, before);
  MenuKeys keys(t.keyboard());
  c.keys(keys);
  keys.SaveAndExit();
  EXPECT_EQ(RunToEnd(t).exit_code, 0);
  ConfigRecord expected = before;
  c.expected_change(expected);
  // The whole record is compared, so an edit that also touches a neighbouring field fails as well.
  EXPECT_TRUE(ReadConfig(t) == expected);
  // Keys left over would mean that the program ended before it had read the whole script.
  EXPECT_EQ(t.keyboard().pending(), 0u);
}

TEST(Settings, TextFields) {
  // Upper-casing depends on the field: items 1 and 3 of Paths are file system paths and are
  // upper-cased, while 2 and 4 are command lines and stay as typed. Of the 70 characters typed
  // into a string, the first 68 are kept. An emptied log file does not stay empty but gets its
  // default name.
  const Case cases[] = {
      {"a string keeps its case", [](MenuKeys& k) { k.Choose(kStrings, 1).Replace("Hi @F, how are you?"); },
       [](ConfigRecord& c) { c.greetingString = "Hi @F, how are you?"; }},
      {"a string takes at most 68 characters",
       [](MenuKeys& k) { k.Choose(kStrings, 11).Replace(std::string(70, 'x')); },
       [](ConfigRecord& c) { c.tomorrowString = std::string(68, 'x'); }},
      {"a path is stored upper-cased", [](MenuKeys& k) { k.Choose(kPaths, 3).Replace("c:\\logs\\door.log"); },
       [](ConfigRecord& c) { c.logFile = "C:\\LOGS\\DOOR.LOG"; }},
      {"an emptied log file is the default one", [](MenuKeys& k) { k.Choose(kPaths, 3).Replace(""); },
       [](ConfigRecord& c) { c.logFile = "VELMORA.LOG"; }},
      {"the message base path, upper-cased", [](MenuKeys& k) { k.Choose(kPaths, 1).Replace("/bbs/msg/"); },
       [](ConfigRecord& c) { c.msgBasePath = "/BBS/MSG/"; }},
      {"the editor's command line keeps its case, its options with it",
       [](MenuKeys& k) { k.Choose(kPaths, 2).Replace("/bbs/bin/msgedit -n *N MSGTMP"); },
       [](ConfigRecord& c) { c.externalEditor = "/bbs/bin/msgedit -n *N MSGTMP"; }},
      {"the SysOp's utility likewise", [](MenuKeys& k) { k.Choose(kPaths, 4).Replace("/bin/bash --login"); },
       [](ConfigRecord& c) { c.externalDosUtil = "/bin/bash --login"; }},
      {"a name as typed", [](MenuKeys& k) { k.Choose(kNames, 2).Replace("Jane van Sysop"); },
       [](ConfigRecord& c) { c.sysopName = "Jane van Sysop"; }},
      {"a co-SysOp", [](MenuKeys& k) { k.Choose(kNames, 6).Replace("Third Helper"); },
       [](ConfigRecord& c) { c.coSysopName3 = "Third Helper"; }},
      {"ESC leaves the text as it was",
       [](MenuKeys& k) { k.Choose(kNames, 1).Key(key::kCtrlY).Type("Other").Key(key::kEscape); },
       [](ConfigRecord&) {}},
      {"the emergency password", [](MenuKeys& k) { k.Choose(kPageSetup, 5).Replace("Secret"); },
       [](ConfigRecord& c) { c.emergencyPassword = "Secret"; }},
      {"the origin line", [](MenuKeys& k) { k.Choose(kOther, 3).Replace("* Velvet *"); },
       [](ConfigRecord& c) { c.originLine = "* Velvet *"; }},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Settings, NumberFieldsAndTheirLimits) {
  // Field width, conversion and limits act in that order. Five digits typed for the maximum pages
  // leave 123, as the field has room for three; 1x does not convert and becomes 0, which the
  // maximum pages raise to 1 and the reason length keeps. Page duration 99 is lowered to 78 and
  // security 99999 to 65535. An emptied field keeps the old value, except in the clock location,
  // where it gives 0.
  const Case cases[] = {
      {"page duration above its limit", [](MenuKeys& k) { k.Choose(kPageSetup, 2).Replace("99"); },
       [](ConfigRecord& c) { c.pageDuration = 78; }},
      {"page duration within it", [](MenuKeys& k) { k.Choose(kPageSetup, 2).Replace("5"); },
       [](ConfigRecord& c) { c.pageDuration = 5; }},
      {"an emptied number keeps its value", [](MenuKeys& k) { k.Choose(kPageSetup, 2).Replace(""); },
       [](ConfigRecord&) {}},
      {"ESC keeps the value",
       [](MenuKeys& k) { k.Choose(kPageSetup, 2).Key(key::kCtrlY).Type("7").Key(key::kEscape); },
       [](ConfigRecord&) {}},
      {"a text that is no number is 0, raised to the minimum",
       [](MenuKeys& k) { k.Choose(kPageSetup, 3).Replace("1x"); }, [](ConfigRecord& c) { c.maxPages = 1; }},
      {"maximum pages 0 is 1", [](MenuKeys& k) { k.Choose(kPageSetup, 3).Replace("0"); },
       [](ConfigRecord& c) { c.maxPages = 1; }},
      {"a number field takes only its digits", [](MenuKeys& k) { k.Choose(kPageSetup, 3).Replace("12345"); },
       [](ConfigRecord& c) { c.maxPages = 123; }},
      {"page reason length 12x is 0", [](MenuKeys& k) { k.Choose(kPageSetup, 4).Replace("1x"); },
       [](ConfigRecord& c) { c.pageReasonLength = 0; }},
      {"emergency security beyond 16 bits", [](MenuKeys& k) { k.Choose(kPageSetup, 6).Replace("99999"); },
       [](ConfigRecord& c) { c.emergencySecurity = 65535; }},
      {"board number unclamped", [](MenuKeys& k) { k.Choose(kOther, 1).Replace("250"); },
       [](ConfigRecord& c) { c.boardNumber = 250; }},
      {"clock location as typed, empty is 0",
       [](MenuKeys& k) { k.Choose(kOther, 7).Replace("40").Replace(""); },
       [](ConfigRecord& c) {
         // The item asks twice, first for the column and then for the row, so the second, empty
         // answer reaches only clockY.
         c.clockX = 40;
         c.clockY = 0;
       }},
      {"timer location", [](MenuKeys& k) { k.Choose(kOther, 8).Replace("70").Replace("12"); },
       [](ConfigRecord& c) {
         c.timerX = 70;
         c.timerY = 12;
       }},
  };
  for (const Case& c : cases) Check(c);
}

// A message base path whose directory is not there is said on the bottom
// line at once (for JAM the directory of the base's files); it is stored all
// the same, for a directory the SysOp makes later.
TEST(Settings, AMessageBaseDirectoryThatIsNotThereIsSaid) {
  struct PathCase {
    const char* path;
    bool jam;
    bool said;
  };
  // For JAM the last part of the path is a file name and only what stands before it is looked for:
  // base/sysop needs base, which exists, and sysop names no directory at all. Without JAM the
  // whole path has to be a directory.
  const PathCase cases[] = {
      {"/no/such/msgbase", false, true}, {"base", false, false}, {"/no/such/jam/sysop", true, true},
      {"base/sysop", true, false},       {"sysop", true, false},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    TestHost t;
    t.MakeDirectory("base");
    ConfigRecord config = vel::DefaultConfigRecord();
    config.useJamBase = c.jam;
    WriteConfig(t, config);
    MenuKeys keys(t.keyboard());
    keys.Choose(kPaths, 1).Replace(c.path);
    keys.SaveAndExit();
    EXPECT_EQ(RunToEnd(t).exit_code, 0);
    // The run goes on to save and leave, so the message is looked for in the transcript of the
    // whole run, not on the last screen.
    EXPECT_EQ(
        t.console().transcript().find("does not exist - the door cannot post there") != std::string::npos,
        c.said);
    // The expected value is the same whether or not the message was shown: the path in upper case.
    EXPECT_EQ(ReadConfig(t).msgBasePath.str(), vel::UpperCaseAscii(c.path));
  }
}

TEST(Settings, TogglesBracketsAndLists) {
  // Lists act on the entry under the bar and wrap at both ends. The BBS type list opens on its
  // first entry, not on the current value: after Door.Sys was chosen, a plain Enter gives
  // RemoteAccess. The colour lists open on the current colour, so Down 13 from colour 1 gives 14.
  // The left bracket, when emptied, keeps its old character, and the right one is still asked for.
  const Case cases[] = {
      {"a toggle flips", [](MenuKeys& k) { k.Choose(kToggles, 6); },
       [](ConfigRecord& c) { c.createMacros = true; }},
      {"twice flips back", [](MenuKeys& k) { k.Choose(kToggles, 9).Choose(kToggles, 9); },
       [](ConfigRecord&) {}},
      {"the last toggle", [](MenuKeys& k) { k.Choose(kToggles, 16); },
       [](ConfigRecord& c) { c.allowCtrlGBeep = false; }},
      {"brackets, the left one emptied keeps its character",
       [](MenuKeys& k) { k.Choose(kOther, 6).Replace("").Replace("}"); },
       [](ConfigRecord& c) { c.rightNameBracket = '}'; }},
      {"message attribute Public", [](MenuKeys& k) { k.Choose(kOther, 2).Down(1).Key(key::kEnter); },
       [](ConfigRecord& c) { c.messageAttribute = 64; }},
      {"message attribute Private, Up wraps from the first to the last item and back",
       [](MenuKeys& k) { k.Choose(kOther, 2).Scan(scan::kUp).Scan(scan::kDown).Key(key::kEnter); },
       [](ConfigRecord& c) { c.messageAttribute = 72; }},
      {"ESC in a list changes nothing", [](MenuKeys& k) { k.Choose(kOther, 2).Down(1).Key(key::kEscape); },
       [](ConfigRecord&) {}},
      {"chat border set 4", [](MenuKeys& k) { k.Choose(kOther, 4).Down(3).Key(' '); },
       [](ConfigRecord& c) { c.chatBorder = vel::ChatBorderSet(4); }},
      {"BBS type Door32.Sys", [](MenuKeys& k) { k.Choose(kOther, 5).Down(3).Key(key::kEnter); },
       [](ConfigRecord& c) { c.dropFileType = 3; }},
      {"BBS type RemoteAccess after Door.Sys",
       [](MenuKeys& k) { k.Choose(kOther, 5).Down(2).Key(key::kEnter).Choose(kOther, 5).Key(key::kEnter); },
       [](ConfigRecord& c) {
         // RemoteAccess is stored in two fields, the mode flag and drop file type 1; setting the
         // type alone would not match.
         c.remoteAccessMode = true;
         c.dropFileType = 1;
       }},
      {"a colour", [](MenuKeys& k) { k.Choose(kColours, 11).Down(13).Key(key::kEnter); },
       [](ConfigRecord& c) { c.colourReasonBar = 14; }},
      {"Black for a background stores 0",
       [](MenuKeys& k) { k.Choose(kColours, 16).Down(7).Key(key::kEnter); },
       [](ConfigRecord& c) { c.colourClockBackground = 0; }},
      {"the list opens on Black again",
       [](MenuKeys& k) {
         // Seven steps down from Blue reach the eighth entry, Black, which is stored as 0. On the
         // second visit that 0 must lead back to the eighth entry; if the list opened on Blue, the
         // plain Enter would store 1.
         k.Choose(kColours, 17).Down(7).Key(key::kEnter).Choose(kColours, 17).Key(key::kEnter);
       },
       [](ConfigRecord& c) { c.colourTimerBackground = 0; }},
      {"default colours after a change",
       [](MenuKeys& k) { k.Choose(kColours, 11).Down(13).Key(key::kEnter).Choose(kColours, 18).Key('x'); },
       [](ConfigRecord&) {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Settings, MenusWrapAroundAndEscapeDoesNothing) {
  // Left from File must wrap to Other and Right from Other back to File. Board number 7 reaches
  // the file only if both moves land there and the first Escape neither closes the menu nor ends
  // the program.
  TestHost t;
  WriteConfig(t, vel::DefaultConfigRecord());
  // ESC in the File menu, Left to Other (Board Number), Right back to File.
  t.keyboard()
      .Key(key::kEscape)
      .Extended(scan::kLeft)
      .Key(key::kEnter)
      .Key(key::kCtrlY)
      .Type("7")
      .Key(key::kEnter);
  // Save & Exit is the first item of File, so Enter right after the wrap saves and ends the run.
  t.keyboard().Extended(scan::kRight).Key(key::kEnter);
  EXPECT_EQ(RunToEnd(t).exit_code, 0);
  EXPECT_EQ(ReadConfig(t).boardNumber, 7);
}

}  // namespace
