// The display-file chunker. Input: a flag byte (bit 0: an ANSI file), then
// the file. No piece may be longer than 255 characters, every character of
// the file must arrive in exactly one piece (a line end as line_ends), and
// in an ANSI file no "ESC [" may be split between a piece cut for its
// length and the next one.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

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
  for (std::size_t i = 1; i < size; ++i) check(chunker.Add(data[i]));
  check(chunker.Finish());
  if (characters != size - 1) std::abort();
  return 0;
}
