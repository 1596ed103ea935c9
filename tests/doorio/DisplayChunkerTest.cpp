// How display files are cut into the pieces DoorIo shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorio/DisplayChunker.h"

namespace vel::doorio {
namespace {

// Feeds the file one byte at a time, as Add hands back a piece only on the byte that completes it;
// Finish gives what is left. A file ending in a line end leaves nothing for Finish, so
// "one\r\ntwo\r\n" makes two pieces and no empty third.
std::vector<DisplayChunk> Chunks(DisplayKind kind, const std::string& file) {
  DisplayChunker chunker(kind);
  std::vector<DisplayChunk> out;
  for (char c : file) {
    if (auto chunk = chunker.Add(static_cast<std::uint8_t>(c))) out.push_back(*chunk);
  }
  if (auto chunk = chunker.Finish()) out.push_back(*chunk);
  return out;
}

TEST(DisplayChunker, Pieces) {
  const std::string long_line(300, 'x');
  // The number in each name is the 1-based place of the escape. At 230 the piece is cut after 229
  // characters, and the next holds the 7-byte sequence plus 100 letters. At 150 the cut stays at
  // 255 of 306 bytes, leaving 51.
  std::string escape_at_230 = std::string(229, 'a') + "\033[1;31m" + std::string(100, 'b');
  std::string escape_at_150 = std::string(149, 'a') + "\033[1;31m" + std::string(150, 'b');
  // ESC is byte 255, the last that fits in a piece, so the first piece ends at 254 and the whole
  // 4-byte sequence moves on.
  std::string escape_last = std::string(254, 'a') + "\033[0m";
  struct Case {
    const char* name;
    DisplayKind kind;
    std::string file;
    std::vector<DisplayChunk> chunks;
  };
  const Case cases[] = {
      {"CR LF lines", DisplayKind::kAnsi, "one\r\ntwo\r\n", {{"one", 1}, {"two", 1}}},
      {"LF CR lines", DisplayKind::kAnsi, "one\n\rtwo", {{"one", 1}, {"two", 0}}},
      {"empty lines", DisplayKind::kPlain, "\r\n\r\nx", {{"", 1}, {"", 1}, {"x", 0}}},
      {"lone CR and LF stay", DisplayKind::kPlain, "a\rb\nc", {{"a\rb\nc", 0}}},
      {"300 characters",
       DisplayKind::kAnsi,
       long_line,
       {{std::string(255, 'x'), 0}, {std::string(45, 'x'), 0}}},
      {"escape at 230 starts the next piece",
       DisplayKind::kAnsi,
       escape_at_230,
       {{std::string(229, 'a'), 0}, {"\033[1;31m" + std::string(100, 'b'), 0}}},
      {"plain files are not cut at escapes",
       DisplayKind::kPlain,
       escape_at_230,
       {{escape_at_230.substr(0, 255), 0}, {escape_at_230.substr(255), 0}}},
      {"escape before 200 is not carried",
       DisplayKind::kAnsi,
       escape_at_150,
       {{escape_at_150.substr(0, 255), 0}, {escape_at_150.substr(255), 0}}},
      {"escape in the last place is carried",
       DisplayKind::kAnsi,
       escape_last,
       {{std::string(254, 'a'), 0}, {"\033[0m", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Chunks(c.kind, c.file), c.chunks);
  }
}

}  // namespace
}  // namespace vel::doorio
