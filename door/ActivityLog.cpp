#include "door/ActivityLog.h"

#include <cstdio>
#include <vector>

namespace vel::door {
namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void WriteLineTo(platform::File& file, std::string_view text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back('\r');
  bytes.push_back('\n');
  file.Write(bytes);
}

}  // namespace

std::string LogDate(const platform::LocalTime& t) {
  const int month = (t.month >= 1 && t.month <= 12) ? t.month : 1;
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%s", t.day % 100, kMonths[month - 1]);
  return text;
}

std::string LogTime(const platform::LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

ActivityLog::OpenResult ActivityLog::Open(std::string_view path, std::string_view program_name,
                                          std::string_view version) {
  // The log is made only where no file of its name exists, so that a log
  // another node creates at the same moment is never truncated; an existing
  // log (the BBS's own, usually) is appended to without a header.
  if (auto created = files_.TryCreateNew(path); created.file) {
    const auto now = clock_.Now();
    WriteLineTo(*created.file, std::string(program_name) + " v" + std::string(version) + " Logfile created on " +
                                   LogDate(now) + " at " + LogTime(now));
    WriteLineTo(*created.file, std::string(79, '\xDF'));
    WriteLineTo(*created.file, "");
  } else if (!files_.Exists(path)) {
    return OpenResult::kCannotCreate;
  }
  auto opened = files_.TryOpenForAppend(path);
  if (!opened.file) return OpenResult::kCannotOpen;
  file_.emplace(std::move(*opened.file));
  return OpenResult::kOpen;
}

void ActivityLog::LogStamped(std::string_view text) {
  const auto now = clock_.Now();
  LogLine("> " + LogDate(now) + " " + LogTime(now) + std::string(text));
}

// Other nodes and the BBS append to the same log between our lines; the file
// is open for appending, so a line never lands on one of theirs.
void ActivityLog::LogLine(std::string_view text) {
  if (file_) WriteLineTo(*file_, text);
}

}  // namespace vel::door
