#pragma once
// Code page 437 as the PC's character generator drew it, and the way back
// from what a Unicode terminal sends. The PC showed a glyph for every byte,
// the control codes 1-31 and 127 included; a modern terminal needs the
// Unicode character that looks the same.

#include <cstdint>
#include <optional>
#include <string>

namespace vel::platform::terminal {

// The Unicode character the PC drew for a byte of screen memory (0 and 255
// draw as blanks).
char32_t Cp437Glyph(std::uint8_t byte);

// The code page 437 byte a typed Unicode character stands for: printable
// ASCII as itself, the upper half through the table; control codes and
// characters the code page lacks have none.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t code_point);

// Appends the UTF-8 form of a code point (invalid ones as U+FFFD).
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace vel::platform::terminal
