#pragma once
// Numbers in the text lines that BBS packages write: leading and trailing
// blanks allowed, an optional sign, then digits; anything after the digits is
// ignored ("38400 BAUD" is 38400). No digits at all is no number.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace vel::door {

std::optional<std::int64_t> LeadingNumber(std::string_view text);

// The number, clamped into Int's range, or `otherwise` when there is none.
template <class Int>
Int NumberOr(std::string_view text, Int otherwise) {
  const auto n = LeadingNumber(text);
  if (!n) return otherwise;
  return static_cast<Int>(
      std::clamp<std::int64_t>(*n, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
}

// A descriptor number handed over by the BBS, or -1 when the text holds none.
inline int DescriptorNumber(std::string_view text) {
  const auto n = LeadingNumber(text);
  return n && *n >= 0 && *n <= std::numeric_limits<int>::max() ? static_cast<int>(*n) : -1;
}

}  // namespace vel::door
