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

// A piece found whole in one read is given from it; one that runs over the
// end of a read is gathered. Both must cut the file alike, so files made of
// the characters that decide the cuts are cut in reads of every size.
TEST(DisplayChunker, PiecesDoNotDependOnTheReads) {
  constexpr std::string_view kAlphabet = "\r\n\033[xx0";
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int round = 0; round < 200; ++round) {
    std::string file;
    const std::size_t size = 1 + next() % 1200;
    // In a sparse file long runs without a line end make pieces cut for
    // their length.
    const bool sparse = next() % 2 == 0;
    while (file.size() < size) {
      file.push_back(sparse && next() % 40 != 0 ? 'x' : kAlphabet[next() % kAlphabet.size()]);
    }
    for (const DisplayKind kind : {DisplayKind::kAnsi, DisplayKind::kPlain}) {
      SCOPED_TRACE(testing::PrintToString(file));
      const std::vector<Piece> one_by_one = Chunks(kind, file, 1);
      for (const std::size_t read_size : {std::size_t{2}, std::size_t{254}, std::size_t{255},
                                          std::size_t{256}, std::size_t{1000}, file.size()}) {
        SCOPED_TRACE(read_size);
        EXPECT_EQ(Chunks(kind, file, read_size), one_by_one);
      }
    }
  }
}

}  // namespace
}  // namespace vel::doorio
