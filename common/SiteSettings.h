#pragma once
// Velmora.ini: this host's settings that Velmora.Cfg's fixed record has no
// room for, in a small text file beside it. One table names every setting
// with its kind, default, environment variable (which wins over the file)
// and help text; the door's reading, VelConf's page and the manual's text
// all come from it.
//
// The file: "key = value" lines; a line whose first non-blank character is
// '#' or ';' is a comment; blank lines; a UTF-8 byte-order mark at the start
// is skipped. An empty value means the setting is not set. A value takes the
// rest of its line, so a command may hold '#' or ';'.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Environment.h"
#include "platform/Files.h"

namespace vel {

inline constexpr std::string_view kSettingsFileName = "Velmora.ini";

enum class SettingKind {
  kCommand,    // one command line, split into words as the page notification is, never by a shell
  kDirectory,  // relative to the configuration directory when not absolute
  kOnOff,
  kMinutes,  // 1 to kMostMinutes, or off
};

inline constexpr int kMostMinutes = 1440;

struct SettingEntry {
  std::string_view key;
  SettingKind kind = SettingKind::kCommand;
  std::string_view default_value;  // as the file would say it; empty: not set
  std::string_view variable;       // the environment variable that wins over the file
  std::string_view label;          // on VelConf's page
  std::string_view help;           // VelConf's help line and the manual's text
};

inline constexpr std::array<SettingEntry, 5> kSiteSettingsTable{{
    {"page_notify_command", SettingKind::kCommand, "", "VELMORA_PAGE_NOTIFY", "Page Notify Command",
     "Command started when a page begins (else PageNotify.Cmd's first line)"},
    {"console_directory", SettingKind::kDirectory, "", "VELMORA_CONSOLE_DIR", "Console Directory",
     "Directory of the console sockets (else $XDG_RUNTIME_DIR/velmora, else run)"},
    {"transcripts", SettingKind::kOnOff, "off", "VELMORA_TRANSCRIPTS", "Chat Transcripts",
     "on: every chat is kept as a transcript in the transcript directory"},
    {"transcript_directory", SettingKind::kDirectory, "transcripts", "VELMORA_TRANSCRIPT_DIR",
     "Transcript Directory", "Directory the chat transcripts are kept in (relative: beside Velmora.Cfg)"},
    {"idle_minutes", SettingKind::kMinutes, "off", "VELMORA_IDLE_MINUTES", "Idle Limit",
     "Idle minutes that end a chat, the page reason or a message (1 to 1440, or off)"},
}};

const SettingEntry* FindSetting(std::string_view key);

// A value checked for its setting's kind: its text as the file keeps it
// ("on", "off", "15"), or why it is refused.
struct CheckedValue {
  std::optional<std::string> value;
  std::string problem;
};
CheckedValue CheckSettingValue(const SettingEntry& entry, std::string_view text);

// The file as it stands, line by line, so that a program that changes a
// value keeps every comment, unknown key and the order of the lines.
class SettingsFile {
 public:
  struct Problem {
    int line = 0;      // from 1
    std::string text;  // the line as it stands
    std::string why;
    std::string key;  // the line's key, when it has one
  };

  SettingsFile() = default;
  static SettingsFile Parse(std::span<const std::uint8_t> bytes);

  // The value of the first line that sets the key, when that value is
  // usable; an empty value is none.
  std::optional<std::string> Value(std::string_view key) const;
  // The first line of the key takes the value (the others are left alone);
  // without one, a line is added at the end.
  void Set(std::string_view key, std::string_view value);
  std::vector<std::uint8_t> Bytes() const;

  // Malformed lines, values that do not fit their setting, and repeated keys.
  const std::vector<Problem>& problems() const { return problems_; }
  // Keys no setting has, with their line numbers, in file order.
  const std::vector<Problem>& unknown_keys() const { return unknown_; }

 private:
  struct Line {
    std::string text;
    std::string ending;                // "\r\n", "\n" or "" (the last line without one)
    std::string key;                   // empty for comments, blanks and malformed lines
    std::optional<std::string> value;  // usable value of a known key
  };
  std::string NewLineEnding() const;

  bool byte_order_mark_ = false;
  std::vector<Line> lines_;
  std::vector<Problem> problems_;
  std::vector<Problem> unknown_;
};

// Files longer than this are not read: no hand-kept settings file comes near it.
inline constexpr std::uint64_t kLongestSettingsFile = 64 * 1024;

struct LoadedSettingsFile {
  SettingsFile file;
  bool exists = false;
  std::string problem;  // the file could not be read (too long, unreadable); empty when read
};
// config_dir: "" for the current directory, else ending in a separator.
LoadedSettingsFile LoadSettingsFile(const platform::FileSystem& files, const std::string& config_dir);

// What the programs work with: each setting from its environment variable
// when that is set and usable, else from the file, else its default.
struct SiteSettings {
  std::optional<std::string> pageNotifyCommand;  // none: PageNotify.Cmd is read instead
  std::optional<std::string> consoleDirectory;   // none: the door's own choice of place
  bool transcripts = false;
  std::string transcriptDirectory;
  std::optional<int> idleMinutes;  // none: no idle limit
  // What the door's log says once: lines of the file it ignores, unknown keys,
  // environment values that do not fit.
  std::vector<std::string> notes;
};
SiteSettings ResolveSiteSettings(const LoadedSettingsFile& loaded, const platform::Environment& env,
                                 const std::string& config_dir);
SiteSettings ReadSiteSettings(const platform::FileSystem& files, const platform::Environment& env,
                              const std::string& config_dir);

// The manual's and the README's text of the table.
std::string SettingsReadmeRows();
std::string SettingsManualList();

}  // namespace vel
