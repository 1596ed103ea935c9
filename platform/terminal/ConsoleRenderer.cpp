/*
 * Turns teletype output into terminal bytes, gathered in pending_ and sent by Flush. Colour and
 * cursor codes are added only when the state last sent differs from the one wanted, so the shown_
 * fields and cursor_hidden_ must change together with the codes. The device and screen must
 * outlive the renderer, whose destructor calls Finish.
 */
#include "platform/terminal/ConsoleRenderer.h"

#include "platform/Screen.h"
#include "platform/terminal/Cp437.h"
#include "platform/terminal/Cp437Substitutes.h"
#include "platform/terminal/PcPalette.h"
#include "platform/terminal/TerminalDevice.h"

namespace vel::platform::terminal {
namespace {

constexpr std::size_t kFlushAtBytes = 4096;

bool TerminalTakesEscapeCodes(const TerminalDevice& device) {
  return !device.term().empty() && device.term() != "dumb";
}

}  // namespace

ConsoleRenderer::ConsoleRenderer(TerminalDevice& device, const Screen& screen)
    : device_(device), screen_(screen), escape_codes_(TerminalTakesEscapeCodes(device)) {}

// A terminal without escape codes stays at -1, since Teletype sets shown_attr_ only when they are
// in use; so no reset is sent there.
void ConsoleRenderer::ResetColours() {
  if (shown_attr_ < 0) return;
  pending_ += "\x1b[0m";
  shown_attr_ = -1;
}

void ConsoleRenderer::Teletype(std::uint8_t ch, std::uint8_t attr) {
  switch (ch) {
    case '\r':
      pending_ += '\r';
      return;
    case '\n':
      // A coloured background would otherwise fill the new line on scrolling.
      ResetColours();
      pending_ += '\n';
      Flush();
      return;
    case 8:
      pending_ += '\b';
      return;
    case 7:
      pending_ += '\a';
      return;
    default:
      break;
  }
  // SgrFor takes the blink setting too, so a change of it alone needs a new sequence.
  if (escape_codes_ && (attr != shown_attr_ || screen_.blink() != shown_blink_)) {
    pending_ += SgrFor(attr, screen_.blink());
    shown_attr_ = attr;
    shown_blink_ = screen_.blink();
  }
  if (device_.utf8()) {
    AppendUtf8(pending_, Cp437Glyph(ch));
  } else {
    AppendInLocale(pending_, ch);
  }
  if (pending_.size() >= kFlushAtBytes) Flush();
}

void ConsoleRenderer::CursorChanged() {
  const bool hidden = !screen_.cursor_visible();
  if (!escape_codes_ || hidden == cursor_hidden_) return;
  // Waits in pending_ for the next flush, which keeps it in order with the text.
  pending_ += hidden ? "\x1b[?25l" : "\x1b[?25h";
  cursor_hidden_ = hidden;
}

void ConsoleRenderer::Flush() {
  if (pending_.empty()) return;
  device_.Write(pending_);
  pending_.clear();
}

void ConsoleRenderer::Finish() {
  ResetColours();
  if (cursor_hidden_) {
    pending_ += "\x1b[?25h";
    cursor_hidden_ = false;
  }
  Flush();
}

}  // namespace vel::platform::terminal
