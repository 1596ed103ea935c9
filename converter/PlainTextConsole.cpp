#include "converter/PlainTextConsole.h"

#include <string>

#include "platform/terminal/Cp437.h"

namespace vel::converter {

void PlainTextConsole::OnTeletype(std::uint8_t ch, std::uint8_t) {
  if (ch == '\n') {
    // Each line reaches the reader of a pipe as soon as it is complete.
    out_ << '\n' << std::flush;
    return;
  }
  // CR, BS and BEL act on a terminal; on a stream they are noise.
  if (ch == '\r' || ch == 8 || ch == 7) return;
  if (ch >= 0x20 && ch < 0x7F) {
    out_ << static_cast<char>(ch);
    return;
  }
  std::string glyph;
  platform::terminal::AppendUtf8(glyph, platform::terminal::Cp437Glyph(ch));
  out_ << glyph;
}

}  // namespace vel::converter
