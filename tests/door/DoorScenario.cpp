/*
 * Runs the whole door against a simulated host and hands back what it left behind. The Write
 * methods put the configuration and drop files on that host, Run starts the door over them, and
 * the console and log readers are for afterwards. Changes to config count only if they are made
 * before WriteConfig, which turns the field into a file.
 */
#include "DoorScenario.h"

#include "door/RunDoor.h"
#include "door/base/ExitInfoRecord.h"

namespace vel::door::testing {

// UnstampedLogLines looks for this day, month and hour in the log, so a change here has to be made
// there as well.
platform::LocalTime ScenarioStart() {
  platform::LocalTime t;
  t.year = 1998;
  t.month = 3;
  t.day = 5;
  t.day_of_week = 4;
  t.hour = 9;
  t.minute = 7;
  t.second = 3;
  return t;
}

DoorScenario::DoorScenario() : host_(ScenarioStart()) { host_.WriteTextFile("PAGE.VEL", "TONE 440 100\r\n"); }

void DoorScenario::WriteConfig(std::string_view path) { host_.WriteFile(path, WriteConfigRecord(config)); }

void DoorScenario::WriteLines(std::string_view path, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  host_.WriteTextFile(path, text);
}

void DoorScenario::WriteDorinfo(std::string_view dir, std::string_view first, std::string_view last) {
  WriteLines(std::string(dir) + "DORINFO1.DEF",
             {"The Board", "SYS", "OP", "COM1", "2400 BAUD,N,8,1", "0", std::string(first), std::string(last),
              "nowhere", "1", "100", "99"});
}

void DoorScenario::WriteExitInfo(std::string_view dir, std::size_t size, std::uint16_t speed,
                                 std::string_view location, std::uint16_t time_limit) {
  std::vector<std::uint8_t> bytes(size, 0);
  // A smaller size writes only zeros, since the fields below would not fit. Numbers go in low byte
  // first, so a speed of 2400 is stored as 60 09 in hex, and the location follows its length byte.
  if (size >= kExitInfoSize) {
    bytes[0] = static_cast<std::uint8_t>(speed);
    bytes[1] = static_cast<std::uint8_t>(speed >> 8);
    bytes[277] = static_cast<std::uint8_t>(location.size());
    for (std::size_t i = 0; i < location.size(); ++i) bytes[278 + i] = static_cast<std::uint8_t>(location[i]);
    bytes[1293] = static_cast<std::uint8_t>(time_limit);
    bytes[1294] = static_cast<std::uint8_t>(time_limit >> 8);
  }
  host_.WriteFile(std::string(dir) + "EXITINFO.BBS", bytes);
}

int DoorScenario::Run(const std::vector<std::string>& args) { return RunDoor(host_.host(), args); }

std::vector<std::string> DoorScenario::Console() { return host_.console().TranscriptLines(); }

std::vector<std::string> DoorScenario::Messages() {
  auto lines = Console();
  // Drops the first three console lines; the min keeps the erase in range when fewer were printed.
  lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(3, lines.size()));
  return lines;
}

std::string DoorScenario::Log(std::string_view path) const {
  return host_.ReadTextFile(path).value_or("<no log>");
}

std::vector<std::string> LogLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const auto end = text.find("\r\n", from);
    if (end == std::string::npos) {
      // An unfinished last line is marked, so a missing line end shows up in comparisons.
      lines.push_back(text.substr(from) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

std::vector<std::string> UnstampedLogLines(const std::string& text) {
  auto lines = LogLines(text);
  for (auto& line : lines) {
    // The stamp fills 17 characters, with the colon before the seconds at index 14: "> 05-Mar
    // 09:07:03 VEL-" becomes "> stamp VEL-". A line stamped in another hour stays as it is.
    const bool stamped = line.size() >= 17 && line.starts_with("> 05-Mar 09:") && line[14] == ':';
    if (stamped) line = "> stamp" + line.substr(17);
  }
  return lines;
}

}  // namespace vel::door::testing
