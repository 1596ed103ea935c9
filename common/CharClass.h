#pragma once
// Character classes, by which every program colours text.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/PcColours.h"

namespace vel {

// kNone: space, control codes, 127 and 255, which keep the colour in force.
enum class CharClass { kNone, kPunctuation, kDigit, kUpperCase, kLowerCase, kHighBit };

constexpr CharClass CharClassOf(std::uint8_t ch) {
  if (ch >= '0' && ch <= '9') return CharClass::kDigit;
  if (ch >= 'A' && ch <= 'Z') return CharClass::kUpperCase;
  if (ch >= 'a' && ch <= 'z') return CharClass::kLowerCase;
  if ((ch >= 33 && ch <= 47) || (ch >= 58 && ch <= 64) || (ch >= 91 && ch <= 96) ||
      (ch >= 123 && ch <= 126)) {
    return CharClass::kPunctuation;
  }
  if (ch >= 128 && ch <= 254) return CharClass::kHighBit;
  return CharClass::kNone;
}

// The colours of the console messages, fixed per class. kNone gives 0 (no
// colour change).
constexpr int FixedClassColour(CharClass c) {
  switch (c) {
    case CharClass::kPunctuation:
      return kLightBlue;
    case CharClass::kDigit:
      return kLightCyan;
    case CharClass::kUpperCase:
      return kLightGray;
    case CharClass::kLowerCase:
      return kWhite;
    case CharClass::kHighBit:
      return kBlue;
    case CharClass::kNone:
      break;
  }
  return 0;
}

}  // namespace vel
