/*
 * Reads blanks, one optional sign and digits from left to right, and applies the sign last.
 */
#include "door/base/TextNumbers.h"

namespace vel::door {

std::optional<std::int64_t> LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  bool any = false;
  constexpr std::int64_t kLimit = std::int64_t{1} << 40;  // far beyond every field; stops overflow
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    // Past the limit further digits are read but not added, so a very long number stays large for
    // the callers' range checks.
    if (value < kLimit) value = value * 10 + (text[i] - '0');
  }
  if (!any) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace vel::door
