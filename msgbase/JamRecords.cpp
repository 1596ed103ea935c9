/*
 * Turns message fields into what a JAM base stores: subfield bytes, and times in seconds, where
 * date texts are parsed, clamped and passed through the same day count as clock times.
 */
#include "msgbase/JamRecords.h"

#include <algorithm>

namespace vel::msgbase::jam {
namespace {

// Days since 1 January 1970 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int year, int month, int day) {
  // The year is counted from March, so a leap day falls at its end: 1 March is day_of_year 0, 29
  // February 365.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted to round down.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

int TwoDigits(std::string_view text, std::size_t at) {
  int value = 0;
  for (std::size_t i = at; i < at + 2 && i < text.size(); ++i) {
    // One bad character discards the digit before it too: "1x" gives 0, while a text that ends
    // early, "7", gives 7.
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::vector<std::uint8_t> EncodeSubfield(std::uint16_t id, std::string_view data) {
  const auto head =
      EncodeAs<SubfieldHeadLayout>(SubfieldHead{id, 0, static_cast<std::uint32_t>(data.size())});
  std::vector<std::uint8_t> bytes(head.size() + data.size());
  std::copy(head.begin(), head.end(), bytes.begin());
  std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size()));
  return bytes;
}

std::uint32_t JamTime(int year, int month, int day, int hour, int minute, int second) {
  const std::int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  // Times before 1970 become 0 instead of wrapping to a far future date.
  return static_cast<std::uint32_t>(std::max<std::int64_t>(seconds, 0));
}

std::uint32_t JamTimeOfTexts(std::string_view mm_dd_yy, std::string_view hh_mm) {
  // An empty date thus becomes 1 January 2000.
  const int month = std::clamp(TwoDigits(mm_dd_yy, 0), 1, 12);
  const int day = std::clamp(TwoDigits(mm_dd_yy, 3), 1, 31);
  const int yy = TwoDigits(mm_dd_yy, 6);
  const int year = yy >= 80 ? 1900 + yy : 2000 + yy;
  return JamTime(year, month, day, TwoDigits(hh_mm, 0), TwoDigits(hh_mm, 3), 0);
}

}  // namespace vel::msgbase::jam
