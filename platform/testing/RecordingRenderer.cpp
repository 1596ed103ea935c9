#include "platform/testing/RecordingRenderer.h"

namespace vel::platform::testing {

void RecordingRenderer::OnTeletype(std::uint8_t ch, std::uint8_t) {
  transcript_.push_back(static_cast<char>(ch));
}

std::vector<std::string> RecordingRenderer::TranscriptLines() const {
  std::vector<std::string> lines;
  std::string line;
  for (char c : transcript_) {
    if (c == '\r') continue;
    // An LF ends a line even when nothing precedes it: "a\r\n\nb" gives "a", "" and "b".
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      continue;
    }
    line.push_back(c);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

void RecordingRenderer::Clear() {
  transcript_.clear();
  bells_ = 0;
}

std::string ScreenDump(const Screen& screen) {
  std::vector<std::string> rows = screen.Text();
  for (std::string& row : rows) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  // The bar marks the left edge, so leading blanks and empty rows in the middle stay visible.
  std::string dump;
  for (const std::string& row : rows) dump += "|" + row + "\n";
  return dump;
}

}  // namespace vel::platform::testing
