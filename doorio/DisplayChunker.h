#pragma once
// Cuts a display file into the pieces DoorIo shows one at a time: a line
// (its CR LF or LF CR dropped and replaced by one line end), or 255
// characters of a longer line. In an ANSI file a long piece is cut before an
// escape sequence that starts near its end, so that no sequence is split.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vel::doorio {

enum class DisplayKind { kAnsi, kPlain };

// A piece's text stays valid until the chunker's next Add or Finish, and no
// longer than the text handed to Add.
struct DisplayChunk {
  std::string_view text;
  int line_ends = 0;
  bool operator==(const DisplayChunk&) const = default;
};

class DisplayChunker {
 public:
  // How much of a display file is read at a time.
  static constexpr std::size_t kReadSize = 5000;
  static constexpr std::size_t kMaxChunk = 255;
  // 1-based first position where a sequence start moves to the next piece.
  static constexpr std::size_t kCarryFrom = 200;

  explicit DisplayChunker(DisplayKind kind) : kind_(kind) {}

  // Takes the file's next characters from the front of text, up to the one
  // that completes a piece (that piece is returned) or all of them.
  std::optional<DisplayChunk> Add(std::string_view& text);
  // What is left at the end of the file.
  std::optional<DisplayChunk> Finish();

 private:
  // Add while an unfinished piece is gathered from earlier reads.
  std::optional<DisplayChunk> AddToGathered(std::string_view& text);
  std::optional<DisplayChunk> Complete();
  DisplayChunk Take(std::size_t end, std::size_t next, int line_ends);

  DisplayKind kind_;
  std::string chunk_;
  // The last piece given out; it and chunk_ swap, so neither allocates again.
  std::string piece_;
};

}  // namespace vel::doorio
