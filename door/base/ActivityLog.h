#pragma once
// The activity log: a text file (lines end with CR LF) that the door appends
// to for the whole run. It is usually the BBS's own log, so the door writes a
// header only into a file it created itself.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Files.h"

namespace vel::door {

// "05-Jan" and "14:03:22": the log's own date and time.
std::string LogDate(const platform::LocalTime& t);
std::string LogTime(const platform::LocalTime& t);

// The door's tag in front of its event texts.
inline constexpr std::string_view kLogTag = " Vel\xFE ";

class ActivityLog {
 public:
  enum class OpenResult { kOpen, kCannotCreate, kCannotOpen };

  ActivityLog(const platform::FileSystem& files, const platform::Clock& clock)
      : files_(files), clock_(clock) {}

  // Creates the file with its header when it does not exist, then opens it
  // for appending. A file it created but could not give its header is
  // removed again (kCannotCreate).
  OpenResult Open(std::string_view path, std::string_view program_name, std::string_view version);
  bool is_open() const { return file_.has_value(); }
  void Close() { file_.reset(); }

  // "> " date " " time + text; the text carries its own tag.
  void LogStamped(std::string_view text);
  // A line as it stands.
  void LogLine(std::string_view text);

 private:
  void RemoveIfEmpty(std::string_view path);

  const platform::FileSystem& files_;
  const platform::Clock& clock_;
  std::optional<platform::File> file_;
};

}  // namespace vel::door
