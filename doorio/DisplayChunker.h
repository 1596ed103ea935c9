#pragma once
// Cuts a display file into the pieces DoorIo shows one at a time: a line
// (its CR LF or LF CR dropped and replaced by one line end), or 255
// characters of a longer line. In an ANSI file a long piece is cut before an
// escape sequence that starts near its end, so that no sequence is split.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace vel::doorio {

enum class DisplayKind { kAnsi, kPlain };

struct DisplayChunk {
  std::string text;
  int line_ends = 0;
  bool operator==(const DisplayChunk&) const = default;
};

class DisplayChunker {
 public:
  static constexpr std::size_t kMaxChunk = 255;
  // 1-based first position where a sequence start moves to the next piece.
  static constexpr std::size_t kCarryFrom = 200;

  explicit DisplayChunker(DisplayKind kind) : kind_(kind) {}

  // Takes the next character of the file; a piece, when this one completes it.
  std::optional<DisplayChunk> Add(std::uint8_t ch) {
    chunk_ += static_cast<char>(ch);
    // Only a line end or a full piece completes one: every other character
    // is taken here.
    if (ch != '\r' && ch != '\n' && chunk_.size() < kMaxChunk) return std::nullopt;
    return Complete();
  }
  // What is left at the end of the file.
  std::optional<DisplayChunk> Finish();

 private:
  std::optional<DisplayChunk> Complete();
  // The piece so far, its room for a whole piece kept (reserved) for the next.
  DisplayChunk Take(std::string carried = {});

  DisplayKind kind_;
  std::string chunk_;
};

}  // namespace vel::doorio
