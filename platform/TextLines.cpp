// The text readers of DOS text files: TextLineReader and ReadTextLines.

#include <algorithm>

#include "platform/Files.h"

namespace vel::platform {

bool StartsWithByteOrderMark(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kUtf8ByteOrderMark.size() &&
         std::equal(kUtf8ByteOrderMark.begin(), kUtf8ByteOrderMark.end(), bytes.begin());
}

std::optional<std::string> TextLineReader::Next() {
  if (ended_) return std::nullopt;
  std::string line;
  bool have_line = false;  // something (even an empty line's end) started the line
  while (true) {
    if (next_ == end_) {
      // File::Read fills the chunk unless the file ends, so a mark at the
      // start of the file is whole in the first chunk.
      next_ = 0;
      end_ = file_.termination().Requested() ? 0 : file_.Read(chunk_);
      if (end_ == 0) break;
      if (first_chunk_ && StartsWithByteOrderMark(std::span(chunk_.data(), end_)))
        next_ = kUtf8ByteOrderMark.size();
      first_chunk_ = false;
      continue;
    }
    const std::uint8_t b = chunk_[next_++];
    if (after_cr_) {
      after_cr_ = false;
      if (b == '\n') continue;
    }
    if (b == 26) break;
    if (b == '\r' || b == '\n') {
      after_cr_ = (b == '\r');
      return line;
    }
    if (line.size() < kMaxTextLineLength) line.push_back(static_cast<char>(b));
    have_line = true;
  }
  ended_ = true;
  if (!have_line) return std::nullopt;
  return line;
}

std::vector<std::string> ReadTextLines(File& file, std::size_t max_lines) {
  std::vector<std::string> lines;
  TextLineReader reader(file);
  while (lines.size() < max_lines) {
    std::optional<std::string> line = reader.Next();
    if (!line) break;
    lines.push_back(std::move(*line));
  }
  return lines;
}

}  // namespace vel::platform
