/*
 * Checks the mapping between code page 437 bytes and Unicode, and the UTF-8 encoder. Bytes map to
 * glyphs for drawing, control codes included, while the way back serves typed characters and so
 * refuses those glyphs.
 */
#include "platform/terminal/Cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel::platform::terminal {
namespace {

TEST(Cp437, GlyphsOfTheCharacterGenerator) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  const std::vector<Case> cases = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0D, U'\u266A'}, {0x10, U'\u25BA'},
      {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {'A', U'A'},       {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
      {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xCD, U'\u2550'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'},
      {0xFF, U' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp437Glyph(c.byte), c.glyph);
  }
}

TEST(Cp437, EveryUpperHalfGlyphLeadsBackToItsByte) {
  // 0xFF is left out because its glyph is a plain space, which could not lead back to it.
  for (int byte = 0x80; byte <= 0xFE; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(Cp437FromUnicode(Cp437Glyph(static_cast<std::uint8_t>(byte))), byte);
  }
}

TEST(Cp437, TypedCharactersWithoutACodePageByte) {
  EXPECT_EQ(Cp437FromUnicode(U'\u263A'), std::nullopt);  // a glyph, but the byte is a control code
  EXPECT_EQ(Cp437FromUnicode(U'\n'), std::nullopt);
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), std::nullopt);
  EXPECT_EQ(Cp437FromUnicode(U'\U0001F600'), std::nullopt);
}

TEST(Cp437, Utf8Encoding) {
  std::string out;
  // The last value is a lone surrogate, which UTF-8 cannot carry; the replacement character
  // U+FFFD, bytes EF BF BD, is written in its place.
  for (char32_t cp : {U'A', U'\u00E9', U'\u2502', U'\U0001F600', char32_t{0xD800}}) AppendUtf8(out, cp);
  EXPECT_EQ(out, "A\xc3\xa9\xe2\x94\x82\xf0\x9f\x98\x80\xef\xbf\xbd");
}

}  // namespace
}  // namespace vel::platform::terminal
