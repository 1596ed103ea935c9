// Velmora.ini: its lines, each setting from the file and from its
// environment variable, what is refused, and the file rewritten with one
// value changed and everything else kept.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "common/SiteSettings.h"

namespace vel {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

SiteSettings Resolve(std::string_view file_text, const platform::MapEnvironment& env = {},
                     const std::string& config_dir = "/bbs/vel/") {
  LoadedSettingsFile loaded;
  loaded.exists = true;
  loaded.file = SettingsFile::Parse(Bytes(file_text));
  return ResolveSiteSettings(loaded, env, config_dir);
}

TEST(SiteSettings, EachKeyFromTheFileAndItsVariableWinning) {
  struct Case {
    const char* name;
    std::string file;
    std::map<std::string, std::string> env;
    std::function<void(const SiteSettings&)> check;
  };
  const Case cases[] = {
      {"nothing set: the defaults",
       "",
       {},
       [](const SiteSettings& s) {
         EXPECT_EQ(s.pageNotifyCommand, std::nullopt);
         EXPECT_EQ(s.consoleDirectory, std::nullopt);
         EXPECT_FALSE(s.transcripts);
         EXPECT_EQ(s.transcriptDirectory, "/bbs/vel/transcripts");
         EXPECT_EQ(s.idleMinutes, std::nullopt);
       }},
      {"the page command, quotes kept for the split",
       "page_notify_command = \"/opt/my tools/page\" --sms ; #1\n",
       {},
       [](const SiteSettings& s) { EXPECT_EQ(s.pageNotifyCommand, "\"/opt/my tools/page\" --sms ; #1"); }},
      {"the page command's variable wins",
       "page_notify_command = from-file\n",
       {{"VELMORA_PAGE_NOTIFY", "from-env"}},
       [](const SiteSettings& s) { EXPECT_EQ(s.pageNotifyCommand, "from-env"); }},
      {"an empty variable is not set",
       "page_notify_command = from-file\n",
       {{"VELMORA_PAGE_NOTIFY", ""}},
       [](const SiteSettings& s) { EXPECT_EQ(s.pageNotifyCommand, "from-file"); }},
      {"an absolute console directory",
       "console_directory = /srv/consoles\n",
       {},
       [](const SiteSettings& s) { EXPECT_EQ(s.consoleDirectory, "/srv/consoles"); }},
      {"a relative one is beside Velmora.Cfg",
       "console_directory = sockets\n",
       {},
       [](const SiteSettings& s) { EXPECT_EQ(s.consoleDirectory, "/bbs/vel/sockets"); }},
      {"the console directory's variable wins, as given",
       "console_directory = /srv/consoles\n",
       {{"VELMORA_CONSOLE_DIR", "run2"}},
       [](const SiteSettings& s) { EXPECT_EQ(s.consoleDirectory, "run2"); }},
      {"transcripts on, in a folder",
       "Transcripts = Yes\ntranscript_directory = /var/chat\n",
       {},
       [](const SiteSettings& s) {
         EXPECT_TRUE(s.transcripts);
         EXPECT_EQ(s.transcriptDirectory, "/var/chat");
       }},
      {"the transcripts' variables win",
       "transcripts = on\ntranscript_directory = /var/chat\n",
       {{"VELMORA_TRANSCRIPTS", "off"}, {"VELMORA_TRANSCRIPT_DIR", "/tmp/t"}},
       [](const SiteSettings& s) {
         EXPECT_FALSE(s.transcripts);
         EXPECT_EQ(s.transcriptDirectory, "/tmp/t");
       }},
      {"an idle limit",
       "idle_minutes = 15\n",
       {},
       [](const SiteSettings& s) { EXPECT_EQ(s.idleMinutes, 15); }},
      {"the idle limit's variable wins, also to switch it off",
       "idle_minutes = 15\n",
       {{"VELMORA_IDLE_MINUTES", "off"}},
       [](const SiteSettings& s) { EXPECT_EQ(s.idleMinutes, std::nullopt); }},
      {"a variable that does not fit is noted and the file's value stays",
       "idle_minutes = 15\n",
       {{"VELMORA_IDLE_MINUTES", "soon"}},
       [](const SiteSettings& s) {
         EXPECT_EQ(s.idleMinutes, 15);
         EXPECT_EQ(s.notes, (std::vector<std::string>{
                                "VELMORA_IDLE_MINUTES ignored (idle_minutes takes a number of minutes from 1 "
                                "to 1440, or off): soon"}));
       }},
      {"a byte-order mark, CR LF lines, comments and blanks",
       "\xEF\xBB\xBF# settings\r\n\r\n; old: idle_minutes = 3\r\n  idle_minutes=20  \r\n",
       {},
       [](const SiteSettings& s) {
         EXPECT_EQ(s.idleMinutes, 20);
         EXPECT_TRUE(s.notes.empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(Resolve(c.file, platform::MapEnvironment(c.env)));
  }
}

TEST(SiteSettings, LinesThatCannotBeUsedAreNamedAndIgnored) {
  const SiteSettings s = Resolve(
      "idle_minutes = 10\n"
      "just some words\n"
      "= 5\n"
      "idle_minutes = 30\n"
      "transcripts = maybe\n"
      "idle_minutes = 1441\n"
      "colour = blue\n"
      "Colour_Scheme = dark\n");
  EXPECT_EQ(s.idleMinutes, 10);
  EXPECT_FALSE(s.transcripts);
  EXPECT_EQ(s.notes,
            (std::vector<std::string>{
                "Velmora.ini line 2 ignored (not a \"key = value\" line): just some words",
                "Velmora.ini line 3 ignored (not a \"key = value\" line): = 5",
                "Velmora.ini line 4 ignored (idle_minutes is set on an earlier line): idle_minutes = 30",
                "Velmora.ini line 5 ignored (transcripts takes on or off): transcripts = maybe",
                "Velmora.ini line 6 ignored (idle_minutes is set on an earlier line): idle_minutes = 1441",
                "Velmora.ini has keys this door does not know, ignored: colour (line 7), colour_scheme "
                "(line 8)",
            }));
}

TEST(SiteSettings, ValuesOutOfRangeAreRefused) {
  struct Case {
    std::string text;
    std::optional<int> minutes;
  };
  const Case cases[] = {{"idle_minutes = 0", std::nullopt},  {"idle_minutes = 1", 1},
                        {"idle_minutes = 1440", 1440},       {"idle_minutes = 1441", std::nullopt},
                        {"idle_minutes = -5", std::nullopt}, {"idle_minutes = 12abc", std::nullopt},
                        {"idle_minutes = OFF", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Resolve(c.text).idleMinutes, c.minutes);
  }
}

TEST(SettingsFile, AChangedValueKeepsEveryOtherByte) {
  struct Case {
    const char* name;
    std::string before;
    std::string key;
    std::string value;
    std::string after;
  };
  const Case cases[] = {
      {"a value replaced in its line, comments, unknown keys and order kept",
       "\xEF\xBB\xBF# Velmora on this host\r\nfuture_key = 7\r\nidle_minutes = 5\r\n; the end\r\n",
       "idle_minutes", "30",
       "\xEF\xBB\xBF# Velmora on this host\r\nfuture_key = 7\r\nidle_minutes = 30\r\n; the end\r\n"},
      {"a new key at the end, in the file's line endings", "future_key = 7\r\n", "transcripts", "on",
       "future_key = 7\r\ntranscripts = on\r\n"},
      {"a last line without its end", "# only a comment", "idle_minutes", "off",
       "# only a comment\nidle_minutes = off\n"},
      {"an empty file", "", "console_directory", "/srv/c", "console_directory = /srv/c\n"},
      {"only the first of a repeated key", "idle_minutes = 5\nidle_minutes = 9\n", "idle_minutes", "7",
       "idle_minutes = 7\nidle_minutes = 9\n"},
      {"a malformed line stays", "what is this\n", "transcripts", "off", "what is this\ntranscripts = off\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFile file = SettingsFile::Parse(Bytes(c.before));
    EXPECT_EQ(file.Bytes(), Bytes(c.before));
    file.Set(c.key, c.value);
    EXPECT_EQ(file.Bytes(), Bytes(c.after));
  }
}

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The README and the manual say what the table says, word for word.
TEST(SiteSettings, TheDocumentationListsTheTable) {
  EXPECT_NE(SourceFile("README.md").find(SettingsReadmeRows()), std::string::npos) << SettingsReadmeRows();
  EXPECT_NE(SourceFile("man/velmora.5").find(SettingsManualList()), std::string::npos)
      << SettingsManualList();
}

}  // namespace
}  // namespace vel
