/*
 * Finds a way to show a code page 437 byte where the locale's character set may lack its glyph.
 * AppendInLocale tries the glyph through wcrtomb and falls back to the ASCII tables, while the
 * line-drawing letters and LocaleHasCharacter are separate lookups for a caller that can switch
 * character sets. Nothing is stored between calls, but the locale answers follow the LC_CTYPE in
 * force at the time.
 */
#include "platform/terminal/Cp437Substitutes.h"

#include <climits>
#include <cwchar>
#include <string_view>

#include "platform/terminal/Cp437.h"

namespace vel::platform::terminal {
namespace {

// ASCII stand-ins for the control code glyphs (0-31), then the upper half.
constexpr std::string_view kControlAscii = " oo*****#o#mfdd*><|!PS_|^v><L-^v";
// Indexed by byte - 0x80: 0xC4 gives 68, the fifth character of the row marked C0, '-'.
constexpr std::string_view kUpperAscii =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--//!<>"   // A0
    ".:#|++++++|+++++"   // B0
    "++++-++++++++=++"   // C0
    "+++++++++++#####"   // D0
    "aBGpSsutFOOd8fen"   // E0
    "=+><()/~o..vn2# ";  // F0
// The lookups below check no bounds, so a table of the wrong length must stop the build.
static_assert(kControlAscii.size() == 32 && kUpperAscii.size() == 128);

}  // namespace

char Cp437LineDrawingLetter(std::uint8_t byte) {
  // One line per VT100 line-drawing letter.
  // clang-format off
  switch (byte) {
    case 0xC4: case 0xCD: return 'q';
    case 0xB3: case 0xBA: return 'x';
    // Single, double and mixed corners share a letter, here 'l' for all four.
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return 'l';
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return 'k';
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return 'm';
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return 'j';
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return 't';
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return 'u';
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';
    case 0xC5: case 0xCE: case 0xD8: case 0xD7: return 'n';
    case 0xB0: return 'h';
    case 0xB1: case 0xB2: return 'a';
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: case 0xFE: return '0';
    case 0xF8: return 'f';
    case 0xF1: return 'g';
    case 0x07: case 0xF9: case 0xFA: return '~';
    case 0x04: return '`';
    case 0xF3: return 'y';
    case 0xF2: return 'z';
    case 0xE3: return '{';
    case 0x9C: return '}';
    case 0x10: case 0x1A: return '+';
    case 0x11: case 0x1B: return ',';
    case 0x18: case 0x1E: return '-';
    case 0x19: case 0x1F: return '.';
    default: return 0;
  }
  // clang-format on
}

char Cp437AsciiSubstitute(std::uint8_t byte) {
  if (byte < 0x20) return kControlAscii[byte];
  // ASCII has a control code here, so the byte cannot pass through as itself.
  if (byte == 0x7F) return '^';
  if (byte < 0x80) return static_cast<char>(byte);
  return kUpperAscii[byte - 0x80];
}

bool LocaleHasCharacter(char32_t code_point) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, static_cast<wchar_t>(code_point), &state) != static_cast<std::size_t>(-1);
}

void AppendInLocale(std::string& out, std::uint8_t byte) {
  const char32_t glyph = Cp437Glyph(byte);
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(glyph), &state);
  // wcrtomb converts control characters without complaint, so the glyph test keeps them out of the
  // text. On failure n is the largest size_t and must not reach append.
  if (glyph >= 0x20 && n != static_cast<std::size_t>(-1)) {
    out.append(bytes, n);
  } else {
    out += Cp437AsciiSubstitute(byte);
  }
}

}  // namespace vel::platform::terminal
