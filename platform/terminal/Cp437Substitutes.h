#pragma once
// Code page 437 on a terminal that is not written in Unicode (an ASCII or a
// Latin-1 locale): every glyph the locale's set lacks still shows as
// something, a frame as the terminal's line drawing or as ASCII.

#include <cstdint>
#include <string>

namespace vel::platform::terminal {

// The letter of the terminal's line-drawing set (as terminfo's acsc names
// them: 'q' a horizontal line, 'l' an upper left corner, '0' a block) that
// draws like the byte's glyph, 0 where none does. Double lines are drawn
// single: the set has no others.
char Cp437LineDrawingLetter(std::uint8_t byte);

// A printable ASCII character that stands for the byte's glyph.
char Cp437AsciiSubstitute(std::uint8_t byte);

// Whether the character set of the current locale (LC_CTYPE) has the character.
bool LocaleHasCharacter(char32_t code_point);

// Appends the byte's glyph in the current locale's character set: itself
// where the set has it, else its ASCII stand-in.
void AppendInLocale(std::string& out, std::uint8_t byte);

}  // namespace vel::platform::terminal
