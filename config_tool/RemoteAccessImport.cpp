/*
 * Fills a configuration from the raw bytes of a RemoteAccess file, turning length-prefixed
 * strings, single bytes and 16-bit numbers at fixed offsets into fields. The input span has its
 * size in its type, so a shorter buffer cannot be passed by accident.
 */
#include "config_tool/RemoteAccessImport.h"

#include <string>

namespace vel::config_tool {

namespace {

using Bytes = std::span<const std::uint8_t, kConfigRaReadSize>;

// A length-prefixed string at `offset`, at most 255 characters and never past the record.
std::string StringAt(Bytes bytes, std::size_t offset, std::size_t capacity = 255) {
  // One byte more than the capacity is taken, for the length byte; near the end of the record the
  // piece is cut to what is left.
  return PString<255>::Decode(bytes.subspan(offset, std::min(capacity + 1, bytes.size() - offset))).str();
}

// Low byte first: the bytes 2C 01 give 300.
std::uint16_t Uint16At(Bytes bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace

void ImportRemoteAccessConfig(Bytes bytes, ConfigRecord& config) {
  using namespace config_ra;
  config.bbsName = StringAt(bytes, kBbsName);
  config.sysopName = StringAt(bytes, kSysopName);
  std::string msg_base = StringAt(bytes, kMsgBasePath);
  // An empty path stays empty: a lone backslash would name the root directory.
  if (!msg_base.empty() && msg_base.back() != '\\') msg_base += '\\';
  config.msgBasePath = msg_base;
  config.boardNumber = bytes[kBoardNumber];
  config.originLine = StringAt(bytes, kOriginLine);
  config.leftNameBracket = static_cast<char>(bytes[kLeftBracket]);
  config.rightNameBracket = static_cast<char>(bytes[kRightBracket]);
  config.externalEditor = StringAt(bytes, kExternalEditor);

  config.pageHours.Clear();
  for (int day = 1; day <= PageHoursTable::kDays; ++day) {
    // Day 3 has step 12, so its start is read at 607 and its end at 649.
    const std::size_t step = static_cast<std::size_t>(day - 1) * kTimeStride;
    SetPageHoursFromTimes(config.pageHours, day, StringAt(bytes, kPageStartTimes + step, 5),
                          StringAt(bytes, kPageEndTimes + step, 5));
  }

  config.suspendTime = bytes[kSuspendTime] != 0;
  config.logFile = StringAt(bytes, kLogFile);
  // A longer duration leaves the value config already had; 78 is also the upper limit of the Page
  // Duration prompt.
  if (const std::uint16_t duration = Uint16At(bytes, kPageDuration); duration <= 78) {
    config.pageDuration = static_cast<std::int16_t>(duration);
  }
  config.maxPages = static_cast<std::int16_t>(Uint16At(bytes, kMaxPages));
  config.remoteAccessMode = true;
}

}  // namespace vel::config_tool
