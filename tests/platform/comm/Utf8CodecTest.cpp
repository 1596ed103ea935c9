// Code page 437 to and from a UTF-8 caller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/comm/Utf8Codec.h"

namespace vel::platform::comm {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Utf8Codec, OutgoingCp437) {
  struct Case {
    std::string cp437;
    std::string utf8;
  };
  // Control bytes and 0x7F pass through unchanged instead of becoming their glyphs, so line ends
  // and colour sequences keep working at the caller's terminal.
  const Case cases[] = {
      {"plain\r\n\033[1;31m", "plain\r\n\033[1;31m"},
      {"\xb3\xc4\xdb", "\u2502\u2500\u2588"},
      {"\xfa\xf9\xfe", "\u00b7\u2219\u25a0"},
      {"\x82", "\u00e9"},
      {"\a\b\x7f", "\a\b\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp437);
    Utf8Codec codec;
    std::string out;
    codec.Encode(Bytes(c.cp437), out);
    EXPECT_EQ(out, c.utf8);
  }
}

TEST(Utf8Codec, IncomingUtf8) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string cp437;
  };
  // A malformed sequence yields one question mark however many bytes it has: the three surrogate
  // bytes give a single "?". The byte that breaks off a sequence is not lost but decoded afresh,
  // so E2 94 followed by 'a' gives "?a".
  const Case cases[] = {
      {"ASCII and controls", {"ab\r\x1b[A"}, "ab\r\x1b[A"},
      {"accented letter", {"caf\u00e9"}, "caf\x82"},
      {"box drawing", {"\u2502"}, "\xb3"},
      {"split across reads",
       {"\xe2", "\x94",
        "\x82"
        "x"},
       "\xb3x"},
      {"unmappable", {"\u20ac!"}, "?!"},
      {"emoji", {"\U0001F600"}, "?"},
      {"stray continuation",
       {"a\x80"
        "b"},
       "a?b"},
      {"cut-off sequence",
       {"\xe2\x94"
        "a"},
       "?a"},
      {"overlong form", {"\xc0\xaf"}, "?"},
      {"invalid lead byte",
       {"\xff"
        "a"},
       "?a"},
      {"surrogate", {"\xed\xa0\x80"}, "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh codec for each case keeps an unfinished sequence from leaking into the next one.
    Utf8Codec codec;
    std::string out;
    // The codec must remember a partial character between calls: E2, 94 and 82 arrive separately
    // and together make 0xB3.
    for (const std::string& piece : c.pieces) codec.Decode(Bytes(piece), out);
    EXPECT_EQ(out, c.cp437);
  }
}

}  // namespace
}  // namespace vel::platform::comm
