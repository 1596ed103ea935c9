#pragma once
// A message base writer: one message at a time appended to a base that other
// BBS nodes share. The variants are HudsonWriter and JamWriter; the factory
// picks one by the first letter of the base path ("H" or "J").

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vel::platform {
class Clock;
class FileSystem;
struct LocalTime;
}  // namespace vel::platform

namespace vel::msgbase {

// Results of OpenBase, CloseBase and WriteMessage: 0, a DOS error number, or
// one of these.
namespace status {
inline constexpr int kOk = 0;
inline constexpr int kReadFailed = 1;
inline constexpr int kLockFailed = 5;
// No room left: the Hudson text file is full, or the Hudson message numbers
// (16 bits) are used up.
inline constexpr int kBaseFull = 99;
// The files of the base do not agree with each other (sizes, signature), or
// the Hudson board is outside 1..200.
inline constexpr int kInconsistentBase = 5000;
}  // namespace status

class MessageWriter {
 public:
  virtual ~MessageWriter() = default;

  virtual void SetBasePath(std::string_view path) = 0;
  virtual int OpenBase() = 0;
  virtual int CloseBase() = 0;

  virtual void StartMessage() = 0;
  // A control line, starting with character 1.
  virtual void AddKludge(std::string_view line) = 0;
  // One text line; the writer ends it with CR.
  virtual void AddLine(std::string_view line) = 0;
  virtual void SetFrom(std::string_view name) = 0;
  virtual void SetTo(std::string_view name) = 0;
  virtual void SetSubject(std::string_view text) = 0;
  virtual void SetDate(std::string_view mm_dd_yy) = 0;
  virtual void SetTime(std::string_view hh_mm) = 0;
  virtual void SetPrivate(bool on) = 0;
  virtual void SetLocal(bool on) = 0;
  // Appends the message under the base's lock.
  virtual int WriteMessage() = 0;
};

// The writer for base_path's first letter (either case), with the rest of
// the path (at most 128 characters) already given to SetBasePath; nullptr
// for any other letter. The clock paces the lock retries and stamps JAM
// messages.
std::unique_ptr<MessageWriter> CreateMessageWriter(std::string_view base_path, platform::FileSystem& files,
                                                   platform::Clock& clock);

// A local time as messages carry it: "MM-DD-YY" and "HH:MM:SS".
std::string MessageDateText(const platform::LocalTime& time);
std::string MessageTimeText(const platform::LocalTime& time);

}  // namespace vel::msgbase
