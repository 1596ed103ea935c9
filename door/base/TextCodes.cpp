/*
 * Expands "@" codes by searching the text for one code after another and splicing in the value
 * CodeValue gives. Two of the codes come from NextPagingWindow, which scans the rest of today's
 * half hours for the next open period. The overload taking a DoorContext gathers the current
 * values and the time, then calls the other one.
 */
#include "door/base/TextCodes.h"

#include "common/AsciiText.h"
#include "door/base/DoorContext.h"
#include "door/base/PageHours.h"

namespace vel::door {
namespace {

// Odd slots start on the hour and even ones on the half hour: slot 1 is "00:00", slot 30 is 29 / 2
// = 14, so "14:30".
std::string SlotStart(int slot) { return TwoDigits((slot - 1) / 2) + (slot % 2 == 1 ? ":00" : ":30"); }

std::string TwelveHourTime(const platform::LocalTime& now) {
  int hour = now.hour;
  // The suffix is taken before the hour is folded to 12: 00:05 becomes "12:05a" and 13:05 becomes
  // "01:05p".
  const char suffix = hour >= 12 ? 'p' : 'a';
  if (hour == 0) hour = 12;
  if (hour > 12) hour -= 12;
  return TwoDigits(hour) + ":" + TwoDigits(now.minute) + suffix;
}

std::string CodeValue(char code, const TextCodeValues& v) {
  switch (code) {
    case '1':
      return v.config.coSysopName1.str();
    case '2':
      return v.config.coSysopName2.str();
    case '3':
      return v.config.coSysopName3.str();
    case 'A':
      return v.config.sysopAlias.str();
    case 'B':
      return v.config.bbsName.str();
    case 'C':
      return TwoDigits(v.chatTimer.hours) + ":" + TwoDigits(v.chatTimer.minutes);
    case 'D':
      return DateMmDdYy(v.now);
    case 'F':
    case 'R':
      return std::string(v.firstName);
    case 'S':
      return v.config.sysopName.str();
    case 'T':
      return TwelveHourTime(v.now);
    case 'V':
      return std::string(kVersion);
    case 'Y':
      return NextPagingWindow(v.config.pageHours, v.now).start;
    case 'Z':
      return NextPagingWindow(v.config.pageHours, v.now).end;
    default:
      return {};
  }
}

}  // namespace

PagingWindow NextPagingWindow(const PageHoursTable& hours, const platform::LocalTime& now) {
  const int today = now.day_of_week + 1;
  const int current = CurrentSlot(now);
  PagingWindow window;
  int open = 0;
  // The current half hour is skipped even if it is open. At 10:10 (slot 21) with slots 21 to 24
  // open, the start is slot 22, "10:30", and the end is slot 25, "12:00".
  for (int s = current + 1; s <= PageHoursTable::kSlotsPerDay; ++s) {
    if (hours.Allowed(today, s)) {
      open = s;
      break;
    }
  }
  if (open == 0) return window;
  window.start = SlotStart(open);
  for (int s = open + 1; s <= PageHoursTable::kSlotsPerDay; ++s) {
    if (!hours.Allowed(today, s)) {
      window.end = SlotStart(s);
      break;
    }
  }
  return window;
}

std::string ExpandTextCodes(std::string_view text, const TextCodeValues& values) {
  static constexpr char kCodes[] = {'1', '2', '3', 'A', 'B', 'C', 'D', 'F', 'R', 'S', 'T', 'V', 'Y', 'Z'};
  std::string result(text.substr(0, kMaxTextLength));
  // A value put in by an earlier code is still searched for the later ones, so the order of kCodes
  // affects the result. Codes are case-sensitive, and an unlisted one stays as typed.
  for (const char code : kCodes) {
    const char pattern[] = {'@', code, '\0'};
    std::size_t from = 0;
    std::size_t at;
    while ((at = result.find(pattern, from)) != std::string::npos) {
      const std::string value = CodeValue(code, values);
      result = result.substr(0, at) + value + result.substr(at + 2);
      // The cut comes after each replacement, so a long value can push later codes off the end
      // before they are expanded.
      if (result.size() > kMaxTextLength) result.resize(kMaxTextLength);
      // Going on behind the value keeps a name that contains its own code from being expanded
      // without end. If the cut left this position past the end, find reports no match.
      from = at + value.size();
    }
  }
  return result;
}

std::string ExpandTextCodes(std::string_view text, const DoorContext& door) {
  return ExpandTextCodes(text, TextCodeValues{door.config, door.state.caller.firstName.str(), door.chatTimer,
                                              door.host.clock.Now()});
}

}  // namespace vel::door
