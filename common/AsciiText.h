#pragma once
// The small text helpers every program shares: ASCII case (names typed by
// people are compared after upper-casing a-z only; code page 437 letters
// above 127 stay as they are) and the MM-DD-YY and HH:MM of drop files,
// messages and text codes.

#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace vel {

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string UpperCaseAscii(std::string_view text);
std::string LowerCaseAscii(std::string_view text);

// At least two digits, with a leading zero: 7 gives "07", 123 "123".
std::string TwoDigits(int value);
// "03-05-98" for 5 March 1998.
std::string DateMmDdYy(const platform::LocalTime& t);
// "09:07", 24-hour clock.
std::string TimeHhMm(const platform::LocalTime& t);

}  // namespace vel
