#include "door/base/ActivityLog.h"

#include <cstdio>
#include <span>
#include <vector>

#include "platform/RunTimeError.h"
#include "platform/terminal/TerminalText.h"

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
  const bool created = files_.TryCreateNew(path).file.has_value();
  if (!created && !files_.Exists(path)) return OpenResult::kCannotCreate;
  auto opened = files_.TryOpenForAppend(path);
  if (!opened.file) {
    if (created) RemoveIfEmpty(path);
    return OpenResult::kCannotOpen;
  }
  if (created) {
    // Appended like every other line, and in one write, so that a line
    // another node appends at this moment is neither overwritten nor split.
    const auto now = clock_.Now();
    const std::string header = std::string(program_name) + " v" + std::string(version) +
                               " Logfile created on " + LogDate(now) + " at " + LogTime(now) + "\r\n" +
                               std::string(79, '\xDF') + "\r\n\r\n";
    try {
      opened.file->Write(std::span(reinterpret_cast<const std::uint8_t*>(header.data()), header.size()));
    } catch (const platform::RunTimeError&) {
      // A log without its header (a full disk) is not left behind for later
      // runs to append to as if it were the BBS's.
      opened.file.reset();
      RemoveIfEmpty(path);
      return OpenResult::kCannotCreate;
    }
  }
  file_.emplace(std::move(*opened.file));
  return OpenResult::kOpen;
}

// Only while nobody has written into it yet: another node's lines stay.
void ActivityLog::RemoveIfEmpty(std::string_view path) {
  if (files_.SizeOf(path) == 0u) files_.Delete(path);
}

void ActivityLog::LogStamped(std::string_view text) {
  const auto now = clock_.Now();
  LogLine("> " + LogDate(now) + " " + LogTime(now) + std::string(text));
}

// Other nodes and the BBS append to the same log between our lines; the file
// is open for appending, so a line never lands on one of theirs. A control
// code in a caller's name or reason is written as "?": a CR LF of his would
// forge a line of its own, an escape sequence would act on the terminal of
// whoever types the log. The code page's printable bytes stay as they are.
void ActivityLog::LogLine(std::string_view text) {
  if (file_) WriteLineTo(*file_, platform::terminal::Cp437WithoutControls(text));
}

}  // namespace vel::door
