/*
 * Turns a small "key = value" text into settings the program can use, and back into bytes after a
 * change. Parsing keeps the lines in order, each with its raw text, ending, key and checked value,
 * and collects complaints beside them instead of failing. Loading wraps parsing with a size limit
 * and error capture; resolving then goes through the settings table and picks environment, file or
 * default for each row. Environment, file and changed values go through the same check, so later
 * code can rely on normalised forms such as "on", "off" or "15".
 */
#include "common/SiteSettings.h"

#include <algorithm>
#include <charconv>

#include "common/AsciiText.h"
#include "platform/RunTimeError.h"

namespace vel {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::size_t kLongestShownLine = 60;

// Strips spaces and tabs only. The result is a view into the caller's text, so that text must
// outlive it; blank input gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Accepts both path styles: a leading slash or backslash, or a colon as second character, so
// "C:logs" counts as absolute too.
bool IsAbsolute(std::string_view path) {
  return path.starts_with('/') || path.starts_with('\\') || (path.size() >= 2 && path[1] == ':');
}

// The line as a log line or the page shows it: long ones cut.
std::string Shown(std::string_view text) {
  if (text.size() <= kLongestShownLine) return std::string(text);
  return std::string(text.substr(0, kLongestShownLine)) + "...";
}

std::string KindDemand(const SettingEntry& entry) {
  switch (entry.kind) {
    case SettingKind::kCommand:
      return "a command line";
    case SettingKind::kDirectory:
      return "a directory";
    case SettingKind::kOnOff:
      return "on or off";
    case SettingKind::kMinutes:
      return "a number of minutes from 1 to " + std::to_string(kMostMinutes) + ", or off";
  }
  return {};
}

}  // namespace

// Only the wanted key is lower-cased, so the table's keys must be written in lower case to be
// found. The pointer refers to the constant table and stays valid; an unknown key gives null.
const SettingEntry* FindSetting(std::string_view key) {
  const std::string wanted = LowerCaseAscii(key);
  for (const SettingEntry& entry : kSiteSettingsTable) {
    if (entry.key == wanted) return &entry;
  }
  return nullptr;
}

CheckedValue CheckSettingValue(const SettingEntry& entry, std::string_view text) {
  const std::string lower = LowerCaseAscii(Trimmed(text));
  const auto refused = [&] {
    return CheckedValue{std::nullopt, std::string(entry.key) + " takes " + KindDemand(entry)};
  };
  switch (entry.kind) {
    case SettingKind::kCommand:
    case SettingKind::kDirectory:
      // Case is kept for commands and directories: the trimmed original is returned, not the
      // lower-cased copy.
      if (Trimmed(text).empty()) return refused();
      return {std::string(Trimmed(text)), {}};
    case SettingKind::kOnOff:
      if (lower == "on" || lower == "yes" || lower == "true" || lower == "1") return {"on", {}};
      if (lower == "off" || lower == "no" || lower == "false" || lower == "0") return {"off", {}};
      return refused();
    case SettingKind::kMinutes: {
      if (lower == "off" || lower == "0") return {"off", {}};
      int minutes = 0;
      const auto [end, error] = std::from_chars(lower.data(), lower.data() + lower.size(), minutes);
      // The end check refuses trailing text such as "15m", and an overflow arrives as an error.
      // "007" becomes "7", while "00" is refused: it is not the exact "0" that means off, and it
      // parses to 0, below 1.
      if (error != std::errc{} || end != lower.data() + lower.size() || minutes < 1 ||
          minutes > kMostMinutes) {
        return refused();
      }
      return {std::to_string(minutes), {}};
    }
  }
  return refused();
}

// Splits at LF and never rejects the whole text: a line that cannot be used is still stored, so
// that Bytes can write it back. A final LF adds no empty line after it.
SettingsFile SettingsFile::Parse(std::span<const std::uint8_t> bytes) {
  SettingsFile file;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) {
    file.byte_order_mark_ = true;
    text.remove_prefix(3);
  }
  int number = 0;
  while (!text.empty()) {
    ++number;
    Line line;
    const auto end = text.find('\n');
    std::string_view body = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (end != std::string_view::npos) line.ending = "\n";
    // A CR belongs to the ending only when an LF follows; otherwise it stays in the line's text.
    // Keeping the ending per line lets a file with mixed endings survive unchanged.
    if (body.ends_with('\r') && end != std::string_view::npos) {
      body.remove_suffix(1);
      line.ending = "\r\n";
    }
    line.text = std::string(body);
    const std::string_view content = Trimmed(body);
    const auto equals = content.find('=');
    if (content.empty() || content.starts_with('#') || content.starts_with(';')) {
      // a blank line or a comment
    } else if (equals == std::string_view::npos || Trimmed(content.substr(0, equals)).empty()) {
      file.problems_.push_back({number, Shown(body), "not a \"key = value\" line", ""});
    } else {
      // The split is at the first '=', so "page_notify_command = run a=b" keeps "run a=b" as its
      // value.
      line.key = LowerCaseAscii(Trimmed(content.substr(0, equals)));
      const std::string_view value = Trimmed(content.substr(equals + 1));
      const SettingEntry* entry = FindSetting(line.key);
      // Must run before this line is added to the list, or the line would match itself. An earlier
      // line counts even if its value was empty or refused, so a later repeat never takes over.
      const bool repeated = std::any_of(file.lines_.begin(), file.lines_.end(),
                                        [&](const Line& earlier) { return earlier.key == line.key; });
      if (entry == nullptr) {
        file.unknown_.push_back({number, Shown(body), "unknown key", Shown(line.key)});
      } else if (repeated) {
        file.problems_.push_back({number, Shown(body), line.key + " is set on an earlier line", line.key});
      } else if (!value.empty()) {
        CheckedValue checked = CheckSettingValue(*entry, value);
        if (checked.value) {
          line.value = std::move(checked.value);
        } else {
          file.problems_.push_back({number, Shown(body), checked.problem, line.key});
        }
      }
    }
    file.lines_.push_back(std::move(line));
  }
  return file;
}

std::optional<std::string> SettingsFile::Value(std::string_view key) const {
  const std::string wanted = LowerCaseAscii(key);
  for (const Line& line : lines_) {
    // Stops at the first line with the key even when it has no usable value, which matches how
    // Parse treats repeats.
    if (line.key == wanted) return line.value;
  }
  return std::nullopt;
}

// Takes the first ending found, so added lines follow the file's style; a file without any gets
// LF.
std::string SettingsFile::NewLineEnding() const {
  for (const Line& line : lines_) {
    if (!line.ending.empty()) return line.ending;
  }
  return "\n";
}

// The text is stored as given apart from trimming, while the value is the checked form: setting
// transcripts to " Yes " writes "transcripts = Yes" and Value returns "on". A value that fails its
// check is still written but reads as none. The problem lists from Parse are not updated.
void SettingsFile::Set(std::string_view key, std::string_view value) {
  const std::string name = LowerCaseAscii(key);
  const std::string text = name + " = " + std::string(Trimmed(value));
  std::optional<std::string> usable;
  if (const SettingEntry* entry = FindSetting(name); entry && !Trimmed(value).empty()) {
    usable = CheckSettingValue(*entry, value).value;
  }
  for (Line& line : lines_) {
    if (line.key != name) continue;
    line.text = text;
    line.value = usable;
    return;
  }
  // Without this, the new line would be joined to a last line that has no ending.
  if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = NewLineEnding();
  lines_.push_back({text, NewLineEnding(), name, usable});
}

// After Parse with no Set, this gives back the same bytes, mark and endings included.
std::vector<std::uint8_t> SettingsFile::Bytes() const {
  std::string text = byte_order_mark_ ? "\xEF\xBB\xBF" : "";
  for (const Line& line : lines_) text += line.text + line.ending;
  return {text.begin(), text.end()};
}

// A missing file is no problem. On a failure, exists is true but the parsed file stays empty, so
// resolving falls back to environment and defaults.
LoadedSettingsFile LoadSettingsFile(const platform::FileSystem& files, const std::string& config_dir) {
  LoadedSettingsFile loaded;
  const std::string path = config_dir + std::string(kSettingsFileName);
  if (!files.Exists(path)) return loaded;
  loaded.exists = true;
  const auto size = files.SizeOf(path);
  if (size && *size > kLongestSettingsFile) {
    loaded.problem = std::string(kSettingsFileName) + " is longer than " +
                     std::to_string(kLongestSettingsFile / 1024) + " KB and is not read";
    return loaded;
  }
  try {
    platform::File file = files.Open(path, platform::OpenMode::kRead);
    // The buffer has the limit's size, which bounds the read even when the size was not available;
    // resize then cuts it to the bytes read.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kLongestSettingsFile));
    bytes.resize(file.Read(bytes));
    loaded.file = SettingsFile::Parse(bytes);
  } catch (const platform::RunTimeError& error) {
    loaded.problem =
        std::string(kSettingsFileName) + " cannot be read (error " + std::to_string(error.code()) + ")";
  }
  return loaded;
}

SiteSettings ResolveSiteSettings(const LoadedSettingsFile& loaded, const platform::Environment& env,
                                 const std::string& config_dir) {
  SiteSettings settings;
  const std::string file_name(kSettingsFileName);
  if (!loaded.problem.empty()) settings.notes.push_back(loaded.problem);
  for (const auto& problem : loaded.file.problems()) {
    settings.notes.push_back(file_name + " line " + std::to_string(problem.line) + " ignored (" +
                             problem.why + "): " + problem.text);
  }
  if (!loaded.file.unknown_keys().empty()) {
    std::string keys;
    for (const auto& unknown : loaded.file.unknown_keys()) {
      keys += (keys.empty() ? "" : ", ") + unknown.key + " (line " + std::to_string(unknown.line) + ")";
    }
    settings.notes.push_back(file_name + " has keys this door does not know, ignored: " + keys);
  }
  std::string base = config_dir;
  std::replace(base.begin(), base.end(), '\\', '/');
  for (const SettingEntry& entry : kSiteSettingsTable) {
    std::optional<std::string> value;
    bool from_file = false;
    // An empty variable counts as unset, so it cannot clear a value from the file. A refused one
    // leaves a note and the file's value is used.
    if (auto variable = env.Get(entry.variable); variable && !variable->empty()) {
      CheckedValue checked = CheckSettingValue(entry, *variable);
      if (checked.value) {
        value = std::move(checked.value);
      } else {
        settings.notes.push_back(std::string(entry.variable) + " ignored (" + checked.problem +
                                 "): " + Shown(*variable));
      }
    }
    if (!value) {
      value = loaded.file.Value(entry.key);
      from_file = value.has_value();
    }
    if (!value && !entry.default_value.empty()) {
      // Defaults skip the check, so the table must hold them in normalised form.
      value = std::string(entry.default_value);
      from_file = true;  // a default directory is beside Velmora.Cfg too
    }
    if (!value) continue;
    // Only values from the file or the table get the prefix: with "C:\BBS\" as config_dir, "logs"
    // becomes "C:/BBS/logs". A relative directory from the environment stays as given.
    if (entry.kind == SettingKind::kDirectory && from_file && !IsAbsolute(*value)) *value = base + *value;
    const std::string_view key = entry.key;
    // A new table row has no effect until its key is handled here. The stoi is sound because the
    // value is "off" or digits already checked to be from 1 to kMostMinutes.
    if (key == "page_notify_command") settings.pageNotifyCommand = *value;
    if (key == "console_directory") settings.consoleDirectory = *value;
    if (key == "transcripts") settings.transcripts = *value == "on";
    if (key == "transcript_directory") settings.transcriptDirectory = *value;
    if (key == "idle_minutes" && *value != "off") settings.idleMinutes = std::stoi(*value);
  }
  return settings;
}

SiteSettings ReadSiteSettings(const platform::FileSystem& files, const platform::Environment& env,
                              const std::string& config_dir) {
  return ResolveSiteSettings(LoadSettingsFile(files, config_dir), env, config_dir);
}

// Builds a Markdown table. Texts go in unescaped, so a '|' in a help text would split its cell.
std::string SettingsReadmeRows() {
  std::string rows = "| key | environment variable | default | meaning |\n|---|---|---|---|\n";
  for (const SettingEntry& entry : kSiteSettingsTable) {
    rows += "| " + std::string(entry.key) + " | " + std::string(entry.variable) + " | " +
            (entry.default_value.empty() ? std::string("not set") : std::string(entry.default_value)) +
            " | " + std::string(entry.help) + " |\n";
  }
  return rows;
}

// Builds an mdoc list. Each help text starts its own line, so one beginning with a dot would be
// taken as a macro.
std::string SettingsManualList() {
  std::string list = ".Bl -tag -width Ds\n";
  for (const SettingEntry& entry : kSiteSettingsTable) {
    list += ".It Cm " + std::string(entry.key) + " Pq Ev " + std::string(entry.variable) + "\n" +
            std::string(entry.help) + "; default " +
            (entry.default_value.empty() ? std::string("not set") : std::string(entry.default_value)) + ".\n";
  }
  return list + ".El\n";
}

}  // namespace vel
