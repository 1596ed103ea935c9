/*
 * Case changes run byte by byte on a copy; dates and times are joined from TwoDigits pieces.
 */
#include "common/AsciiText.h"

#include <cstdio>

namespace vel {

std::string UpperCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

std::string LowerCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string DateMmDdYy(const platform::LocalTime& t) {
  // The remainder drops the century: 1998 gives "98" and 2005 gives "05", so the century can't be
  // recovered.
  return TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + TwoDigits(t.year % 100);
}

std::string TimeHhMm(const platform::LocalTime& t) { return TwoDigits(t.hour) + ":" + TwoDigits(t.minute); }

}  // namespace vel
