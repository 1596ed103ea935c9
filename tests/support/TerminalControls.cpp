/*
 * Walks the text once as UTF-8, counting the continuation bytes still due, and stops at the first
 * byte a terminal could act on or that breaks a sequence.
 */
#include "tests/support/TerminalControls.h"

#include <cstdint>

namespace vel::platform::testing {

std::optional<std::size_t> FirstTerminalControl(std::string_view text) {
  int continuations = 0;  // still expected in the sequence being read
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (continuations > 0) {
      if ((byte & 0xC0) != 0x80) return i;
      --continuations;
      continue;
    }
    if (byte == '\n') continue;
    if (byte < 0x20 || byte == 0x7F) return i;
    if (byte < 0x80) continue;
    // C2 80 to C2 9F encode U+0080 to U+009F; the offset returned is that of the C2.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<std::uint8_t>(text[i + 1]) <= 0x9F) return i;
    if ((byte & 0xE0) == 0xC0) {
      continuations = 1;
    } else if ((byte & 0xF0) == 0xE0) {
      continuations = 2;
    } else if ((byte & 0xF8) == 0xF0) {
      continuations = 3;
    } else {
      return i;
    }
  }
  // The text ends inside a sequence, so its last byte is reported.
  if (continuations > 0) return text.size() - 1;
  return std::nullopt;
}

}  // namespace vel::platform::testing
