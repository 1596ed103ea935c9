// How display files are cut into the pieces DoorIo shows.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorio/DisplayChunker.h"

namespace vel::doorio {
namespace {

// A piece kept beyond the chunker's next call.
struct Piece {
  std::string text;
  int line_ends = 0;
  bool operator==(const Piece&) const = default;
};

// The file handed over in reads of read_size characters.
std::vector<Piece> Chunks(DisplayKind kind, const std::string& file, std::size_t read_size) {
  DisplayChunker chunker(kind);
  std::vector<Piece> out;
  const auto keep = [&](const std::optional<DisplayChunk>& chunk) {
    if (chunk) out.push_back(Piece{std::string(chunk->text), chunk->line_ends});
  };
  for (std::size_t at = 0; at < file.size(); at += read_size) {
    std::string_view read = std::string_view(file).substr(at, read_size);
    while (!read.empty()) keep(chunker.Add(read));
  }
  keep(chunker.Finish());
  return out;
}

TEST(DisplayChunker, Pieces) {
  const std::string long_line(300, 'x');
  std::string escape_at_230 = std::string(229, 'a') + "\033[1;31m" + std::string(100, 'b');
  std::string escape_at_150 = std::string(149, 'a') + "\033[1;31m" + std::string(150, 'b');
  std::string escape_last = std::string(254, 'a') + "\033[0m";
  struct Case {
    const char* name;
    DisplayKind kind;
    std::string file;
    std::vector<Piece> chunks;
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
    // Where the file's reads end makes no difference to the pieces.
    for (const std::size_t read_size : {std::size_t{1}, std::size_t{7}, c.file.size()}) {
      SCOPED_TRACE(read_size);
      EXPECT_EQ(Chunks(c.kind, c.file, read_size), c.chunks);
    }
  }
}

}  // namespace
}  // namespace vel::doorio
