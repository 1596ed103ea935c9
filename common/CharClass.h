#pragma once
// Character classes, by which every program colours text.

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

// kNone: space, control codes, 127 and 255, which keep the colour in force.
enum class CharClass { kNone, kPunctuation, kDigit, kUpperCase, kLowerCase, kHighBit };

constexpr CharClass CharClassOf(std::uint8_t ch) {
  if (ch >= '0' && ch <= '9') return CharClass::kDigit;
  if (ch >= 'A' && ch <= 'Z') return CharClass::kUpperCase;
  if (ch >= 'a' && ch <= 'z') return CharClass::kLowerCase;
  if ((ch >= 33 && ch <= 47) || (ch >= 58 && ch <= 64) || (ch >= 91 && ch <= 96) || (ch >= 123 && ch <= 126)) {
    return CharClass::kPunctuation;
  }
  if (ch >= 128 && ch <= 254) return CharClass::kHighBit;
  return CharClass::kNone;
}

// The colours of the console messages, fixed per class: punctuation
// LightBlue, digits LightCyan, upper case LightGray, lower case White, high
// bit Blue. kNone gives 0 (no colour change).
constexpr int FixedClassColour(CharClass c) {
  switch (c) {
    case CharClass::kPunctuation: return 9;
    case CharClass::kDigit: return 11;
    case CharClass::kUpperCase: return 7;
    case CharClass::kLowerCase: return 15;
    case CharClass::kHighBit: return 1;
    case CharClass::kNone: break;
  }
  return 0;
}

}  // namespace vel
