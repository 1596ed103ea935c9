// The display-file chunker. Input: a flag byte (bit 0: an ANSI file; the
// other bits and one: the size of the reads the file is handed over in),
// then the file. No piece may be longer than 255 characters, every character of
// the file must arrive in exactly one piece (a line end as line_ends), and
// in an ANSI file no "ESC [" may be split between a piece cut for its
// length and the next one.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "doorio/DisplayChunker.h"

using vel::doorio::DisplayChunk;
using vel::doorio::DisplayChunker;
using vel::doorio::DisplayKind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const DisplayKind kind = (data[0] & 1) != 0 ? DisplayKind::kAnsi : DisplayKind::kPlain;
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
  const std::size_t read_size = (data[0] >> 1) + 1u;
  for (std::size_t at = 1; at < size; at += read_size) {
    std::string_view read(reinterpret_cast<const char*>(data + at), std::min(read_size, size - at));
    while (!read.empty()) check(chunker.Add(read));
  }
  check(chunker.Finish());
  if (characters != size - 1) std::abort();
  return 0;
}
