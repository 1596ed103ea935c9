#pragma once
// The "@" codes of configured texts and macro texts, and the next paging
// window of today that "@Y" and "@Z" show.

#include <string>
#include <string_view>

#include "common/ConfigRecord.h"
#include "door/base/Session.h"
#include "platform/Clock.h"

namespace vel::door {

struct DoorContext;

inline constexpr std::size_t kMaxTextLength = 255;

// Start and end ("HH:MM") of the next open period of today after the current
// half hour; either is empty when there is none (or the period runs to
// midnight, for the end).
struct PagingWindow {
  std::string start;
  std::string end;
  bool operator==(const PagingWindow&) const = default;
};
PagingWindow NextPagingWindow(const PageHoursTable& hours, const platform::LocalTime& now);

// What the codes stand for at one moment.
struct TextCodeValues {
  const ConfigRecord& config;
  std::string_view firstName;
  ChatTimer chatTimer;
  platform::LocalTime now;
};

// Replaces the codes in table order; the result is cut to 255 characters.
std::string ExpandTextCodes(std::string_view text, const TextCodeValues& values);
// The same with the door's current values and the clock's time.
std::string ExpandTextCodes(std::string_view text, const DoorContext& door);

}  // namespace vel::door
