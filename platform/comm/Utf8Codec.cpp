/*
 * Translates between the door's code page 437 bytes and UTF-8, with the glyph lookups left to
 * Cp437.h. Encode keeps no state, while Decode works byte by byte and carries an unfinished
 * sequence over to the next call in code_point_, pending_ and minimum_. Finish turns a completed
 * code point that passed the checks into one output byte.
 */
#include "platform/comm/Utf8Codec.h"

#include "platform/terminal/Cp437.h"

namespace vel::platform::comm {
namespace {

constexpr char kUnmappable = '?';

}  // namespace

void Utf8Codec::Encode(std::span<const std::uint8_t> cp437, std::string& utf8) {
  for (std::uint8_t b : cp437) {
    if (b < 0x80) {
      utf8 += static_cast<char>(b);
    } else {
      terminal::AppendUtf8(utf8, terminal::Cp437Glyph(b));
    }
  }
}

void Utf8Codec::Finish(char32_t code_point, std::string& cp437) {
  if (code_point < 0x80) {
    cp437 += static_cast<char>(code_point);
    return;
  }
  const auto byte = terminal::Cp437FromUnicode(code_point);
  cp437 += byte ? static_cast<char>(*byte) : kUnmappable;
}

void Utf8Codec::Decode(std::span<const std::uint8_t> utf8, std::string& cp437) {
  for (std::uint8_t b : utf8) {
    if (pending_ > 0) {
      if ((b & 0xC0) == 0x80) {
        // Each continuation byte adds six bits: E2 94 80 starts at 2, becomes 0x94, then 0x2500.
        code_point_ = (code_point_ << 6) | (b & 0x3F);
        if (--pending_ == 0) {
          // Overlong forms fail on minimum_: C0 80 gives 0, below 0x80, and comes out as one "?".
          const bool valid = code_point_ >= minimum_ && code_point_ <= 0x10FFFF &&
                             !(code_point_ >= 0xD800 && code_point_ <= 0xDFFF);
          if (valid) {
            Finish(code_point_, cp437);
          } else {
            cp437 += kUnmappable;
          }
        }
        continue;
      }
      // A sequence cut short: it stands for one unknown character, and this
      // byte starts afresh.
      pending_ = 0;
      cp437 += kUnmappable;
    }
    if (b < 0x80) {
      cp437 += static_cast<char>(b);
    } else if ((b & 0xE0) == 0xC0) {
      code_point_ = b & 0x1F, pending_ = 1, minimum_ = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      code_point_ = b & 0x0F, pending_ = 2, minimum_ = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      code_point_ = b & 0x07, pending_ = 3, minimum_ = 0x10000;
    } else {
      cp437 += kUnmappable;
    }
  }
}

}  // namespace vel::platform::comm
