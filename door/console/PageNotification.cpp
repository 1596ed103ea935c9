#include "door/console/PageNotification.h"

#include <cstdint>

#include "door/base/DoorContext.h"
#include "platform/RunTimeError.h"
#include "platform/terminal/TerminalText.h"

namespace vel::door {
namespace {

constexpr std::string_view kFileName = "PageNotify.Cmd";
constexpr std::size_t kLongestCommand = 1024;

}  // namespace

// Quotes may open inside a word and "" gives an empty word. The line "/opt/my tools/notify" -q
// gives two words, the first without its quotes. A quote left open runs to the end of the line.
std::vector<std::string> SplitNotificationCommand(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is emptied before the next word.
      word.clear();
      in_word = false;
    } else if (c != '\r' && c != '\n') {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

std::optional<std::string> PageNotificationCommand(DoorContext& door) {
  if (door.settings.pageNotifyCommand) return door.settings.pageNotifyCommand;
  const std::string name = door.state.configDir + std::string(kFileName);
  if (!door.host.files.Exists(name)) return std::nullopt;
  try {
    auto file = door.host.files.Open(name, platform::OpenMode::kRead);
    std::vector<std::uint8_t> bytes(kLongestCommand);
    bytes.resize(file.Read(bytes));
    std::string text(bytes.begin(), bytes.end());
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    text = text.substr(0, text.find_first_of("\r\n"));
    if (text.empty()) return std::nullopt;
    return text;
  } catch (const platform::RunTimeError&) {
    return std::nullopt;  // an unreadable hook file never disturbs the page
  }
}

void NotifyPage(DoorContext& door) {
  const auto command = PageNotificationCommand(door);
  if (!command) return;
  auto argv = SplitNotificationCommand(*command);
  if (argv.empty()) return;
  argv.push_back(std::to_string(door.state.caller.nodeNumber));
  // The hook is a program of this system, which reads text as UTF-8 and
  // may well show it on a terminal; the door keeps the caller's name and
  // reason in code page 437, control codes and all.
  argv.push_back(platform::terminal::Cp437TerminalText(door.state.caller.fullName.str()));
  argv.push_back(platform::terminal::Cp437TerminalText(door.state.pageReason.str()));
  if (!door.host.launcher.Launch(argv)) {
    LogStamped(door, std::string(kLogTag) + "Page notification could not be started: " + argv.front());
  }
}

}  // namespace vel::door
