// The Other menu's page of Velmora.ini: each setting edited with its field
// editor, the file saved with everything else in it kept byte for byte, and
// the page as the SysOp sees it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "VelConfRun.h"
#include "platform/testing/RecordingRenderer.h"
#include "platform/testing/TestHost.h"
#include "platform/testing/TestWaiter.h"

namespace {

using vel::config_tool::testing::MenuKeys;
using vel::config_tool::testing::RunToEnd;
using vel::config_tool::testing::WriteConfig;
using vel::platform::testing::TestHost;
namespace key = vel::platform::key;

// Menu and entry are counted from 1, as Choose takes them.
constexpr int kOther = 8;
constexpr int kHostSettings = 9;

// A file as a SysOp keeps it by hand: a byte-order mark, CR LF lines,
// comments, a key a later door knows, a line no door understands.
const std::string kHandWritten =
    "\xEF\xBB\xBF# Velmora on this host\r\n"
    "\r\n"
    "future_key = keep me\r\n"
    "; idle_minutes = 3 was too short\r\n"
    "idle_minutes = 10\r\n"
    "what is this\r\n";

// Files are compared as raw bytes, so a changed line ending or a lost byte-order mark shows up as
// a difference.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A setting the file lacks is added at its end with the file's CR LF, while one it has is changed
// in its own line. The commented-out idle_minutes line must not be mistaken for the setting.
TEST(HostSettingsPage, EachSettingIsSavedInTheFileWithEverythingElseKept) {
  struct Case {
    const char* name;
    // Starts on the first setting, the notify command. Down(1) reaches the console directory, 2
    // the transcripts, 3 their directory and 4 the idle limit.
    std::function<void(MenuKeys&)> keys;  // on the page
    std::string after;
  };
  // Two cases are easy to get wrong: transcripts toggled on and off again still leave a line
  // saying off, though the file had none, and an idle limit of 0 is written as the word off.
  const Case cases[] = {
      {"a command, typed in the text box",
       [](MenuKeys& k) { k.Key(key::kEnter).Replace("\"/opt/page tools/hook\" --sms"); },
       kHandWritten + "page_notify_command = \"/opt/page tools/hook\" --sms\r\n"},
      {"a directory", [](MenuKeys& k) { k.Down(1).Key(key::kEnter).Replace("/srv/consoles"); },
       kHandWritten + "console_directory = /srv/consoles\r\n"},
      {"the transcripts toggled on, then off again",
       [](MenuKeys& k) { k.Down(2).Key(key::kEnter).Key(key::kEnter); },
       kHandWritten + "transcripts = off\r\n"},
      {"the transcripts toggled on", [](MenuKeys& k) { k.Down(2).Key(key::kEnter); },
       kHandWritten + "transcripts = on\r\n"},
      {"the idle limit changed in its own line",
       [](MenuKeys& k) { k.Down(4).Key(key::kEnter).Replace("25"); },
       "\xEF\xBB\xBF# Velmora on this host\r\n\r\nfuture_key = keep me\r\n; idle_minutes = 3 was too "
       "short\r\n"
       "idle_minutes = 25\r\nwhat is this\r\n"},
      {"the idle limit switched off with 0", [](MenuKeys& k) { k.Down(4).Key(key::kEnter).Replace("0"); },
       "\xEF\xBB\xBF# Velmora on this host\r\n\r\nfuture_key = keep me\r\n; idle_minutes = 3 was too "
       "short\r\n"
       "idle_minutes = off\r\nwhat is this\r\n"},
      {"ESC in the text box changes nothing",
       [](MenuKeys& k) { k.Key(key::kEnter).Key(key::kCtrlY).Type("x").Key(key::kEscape); }, kHandWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost t;
    WriteConfig(t, vel::DefaultConfigRecord());
    const auto config_bytes = *t.ReadFile("Velmora.Cfg");
    t.WriteTextFile("Velmora.ini", kHandWritten);
    MenuKeys keys(t.keyboard());
    keys.Choose(kOther, kHostSettings);
    c.keys(keys);
    // Leaving without save concerns Velmora.Cfg; the changes to Velmora.ini are in the file all
    // the same.
    keys.Key(key::kEscape).ExitWithoutSave();
    EXPECT_EQ(RunToEnd(t).exit_code, 0);
    EXPECT_EQ(*t.ReadFile("Velmora.ini"), Bytes(c.after));
    EXPECT_EQ(*t.ReadFile("Velmora.Cfg"), config_bytes);
    // A key left over would mean that the page took fewer keys than the case scripted, so the run
    // did not go the way the case describes.
    EXPECT_EQ(t.keyboard().pending(), 0u);
  }
}

TEST(HostSettingsPage, ADirectoryWithoutTheFileGetsOne) {
  TestHost t;
  WriteConfig(t, vel::DefaultConfigRecord());
  MenuKeys keys(t.keyboard());
  keys.Choose(kOther, kHostSettings).Down(3).Key(key::kEnter).Replace("/var/chat");
  keys.Key(key::kEscape).ExitWithoutSave();
  EXPECT_EQ(RunToEnd(t).exit_code, 0);
  // The new file holds just the setting that was changed, ended by a plain LF and without a
  // byte-order mark, as there is no earlier file whose style could be followed.
  EXPECT_EQ(*t.ReadFile("Velmora.ini"), Bytes("transcript_directory = /var/chat\n"));
}

TEST(HostSettingsPage, ThePageShowsEachValueAndWhatTheEnvironmentOverrides) {
  TestHost t;
  WriteConfig(t, vel::DefaultConfigRecord());
  t.WriteTextFile("Velmora.ini", kHandWritten + "page_notify_command = notify-me\r\n");
  // Differs from the 10 in the file on purpose: the page must go on showing the file's value,
  // marked with a star, and not the 5.
  t.env().Set("VELMORA_IDLE_MINUTES", "5");
  MenuKeys(t.keyboard()).Choose(kOther, kHostSettings);
  // The script stops on the page without leaving it. The run ends by this exception when it asks
  // for another key, and the screen keeps the page for the checks below.
  EXPECT_THROW(RunToEnd(t), vel::platform::testing::ScriptExhausted);
  const auto& s = t.screen();
  SCOPED_TRACE(vel::platform::testing::ScreenDump(s));
  // The page's inside, without the frame and the blanks after the text.
  const auto row = [&](int y) {
    // Offset 5 in the row's text is screen column 6, where the settings begin. On a blank row
    // find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is an empty string.
    std::string text = s.RowText(y).substr(5, 70);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(4), "Page Notify Command   notify-me");
  EXPECT_EQ(row(5), "Console Directory     (not set)");
  EXPECT_EQ(row(6), "Chat Transcripts      off");
  // The file names neither this setting nor the two above it, so these rows show what applies when
  // a setting is absent.
  EXPECT_EQ(row(7), "Transcript Directory  transcripts");
  EXPECT_EQ(row(8), "Idle Limit            10 *");
  EXPECT_EQ(row(9), "* set in the environment, which the door takes instead");
  EXPECT_EQ(s.At(6, 4).attr, 0x9F);  // the first setting highlighted
  EXPECT_NE(s.RowText(25).find("Choose a setting of this host; ESC returns to the menus"), std::string::npos);
}

}  // namespace
