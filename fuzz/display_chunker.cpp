// The display-file chunker. Input: a flag byte (bit 0: an ANSI file; the
// other bits and one: the size of the reads the file is handed over in),
// then the file. No piece may be longer than 255 characters, every character of
// the file must arrive in exactly one piece (a line end as line_ends), and
// in an ANSI file no "ESC [" may be split between a piece cut for its
// length and the next one. The pieces must be the ones that reads of one
// character give, where every piece is gathered.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doorio/DisplayChunker.h"

using vel::doorio::DisplayChunk;
using vel::doorio::DisplayChunker;
using vel::doorio::DisplayKind;

namespace {

using Pieces = std::vector<std::pair<std::string, int>>;

Pieces InReads(DisplayKind kind, std::string_view file, std::size_t read_size) {
  DisplayChunker chunker(kind);
  Pieces pieces;
  const auto keep = [&](const std::optional<DisplayChunk>& chunk) {
    if (chunk) pieces.emplace_back(chunk->text, chunk->line_ends);
  };
  for (std::size_t at = 0; at < file.size(); at += read_size) {
    std::string_view read = file.substr(at, read_size);
    while (!read.empty()) keep(chunker.Add(read));
  }
  keep(chunker.Finish());
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const DisplayKind kind = (data[0] & 1) != 0 ? DisplayKind::kAnsi : DisplayKind::kPlain;
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t read_size = (data[0] >> 1) + 1u;
  if (InReads(kind, file, read_size) != InReads(kind, file, 1)) std::abort();
  DisplayChunker chunker(kind);
  std::size_t characters = 0;
  bool cut_after_esc = false;
  const auto check = [&](const std::optional<DisplayChunk>& chunk) {
    if (!chunk) return;
    if (kind == DisplayKind::kAnsi && cut_after_esc && chunk->text.starts_with('[')) std::abort();
    cut_after_esc = chunk->line_ends == 0 && chunk->text.ends_with('\x1b');
    if (chunk->text.size() > DisplayChunker::kMaxChunk) std::abort();
    if (chunk->line_ends < 0 || chunk->line_ends > 1) std::abort();
    characters += chunk->text.size() + 2 * static_cast<std::size_t>(chunk->line_ends);
  };
  for (std::size_t at = 1; at < size; at += read_size) {
    std::string_view read(reinterpret_cast<const char*>(data + at), std::min(read_size, size - at));
    while (!read.empty()) check(chunker.Add(read));
  }
  check(chunker.Finish());
  if (characters != size - 1) std::abort();
  return 0;
}
