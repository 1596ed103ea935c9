/*
 * Collects teletype bytes in a line buffer and hands the converted text to the sink when the line
 * ends or fills up; EndConsole sends the remainder and makes later bytes be ignored.
 */
#include "platform/terminal/PlainTextRenderer.h"

#include "platform/terminal/TerminalText.h"

namespace vel::platform::terminal {

void PlainTextRenderer::OnTeletype(std::uint8_t ch, std::uint8_t) {
  if (ended_) return;
  switch (ch) {
    case '\r':
      column_ = 0;
      return;
    case '\n':
      EmitLine(true);
      return;
    case 8:
      if (column_ > 0) --column_;
      return;
    case 7:
      return;
    default:
      break;
  }
  // CR and BS move only the column: "abc", CR, "X" leaves "Xbc".
  if (column_ < line_.size()) {
    line_[column_] = static_cast<char>(ch);
  } else {
    line_.push_back(static_cast<char>(ch));
  }
  ++column_;
  if (line_.size() >= kMaxLineChars) EmitLine(true);
}

void PlainTextRenderer::EmitLine(bool line_end) {
  std::string out = Cp437TerminalText(line_);
  if (line_end) out += '\n';
  line_.clear();
  column_ = 0;
  if (!out.empty()) sink_(out);
}

void PlainTextRenderer::EndConsole() {
  if (ended_) return;
  if (!line_.empty()) EmitLine(false);
  ended_ = true;
}

}  // namespace vel::platform::terminal
