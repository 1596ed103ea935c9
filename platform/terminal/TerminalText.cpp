#include "platform/terminal/TerminalText.h"

#include <cstdint>
#include <cstdio>

#include "platform/terminal/Cp437.h"

namespace vel::platform::terminal {
namespace {

constexpr bool IsControl(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

// The length of the valid UTF-8 sequence at the start of text and its code
// point, or 0 (no overlong forms, no surrogates, nothing past U+10FFFF).
std::size_t ValidSequence(std::string_view text, char32_t& code_point) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, code_point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, code_point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  const bool valid =
      code_point >= minimum && code_point <= 0x10FFFF && !(code_point >= 0xD800 && code_point <= 0xDFFF);
  return valid ? length : 0;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    out += text;
  }
}

std::string Utf8Terminal(std::string_view utf8, bool keep_line_ends) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t code_point = 0;
    const std::size_t length = ValidSequence(utf8, code_point);
    if (length == 0) {
      AppendEscaped(out, utf8.substr(0, 1));
      utf8.remove_prefix(1);
      continue;
    }
    const std::string_view sequence = utf8.substr(0, length);
    if (IsControl(code_point) && !(keep_line_ends && code_point == '\n')) {
      AppendEscaped(out, sequence);
    } else {
      out += sequence;
    }
    utf8.remove_prefix(length);
  }
  return out;
}

}  // namespace

std::string Cp437TerminalText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) AppendUtf8(out, Cp437Glyph(static_cast<std::uint8_t>(c)));
  return out;
}

std::string Utf8TerminalText(std::string_view utf8) { return Utf8Terminal(utf8, false); }

std::string Utf8TerminalLines(std::string_view utf8) { return Utf8Terminal(utf8, true); }

std::string Cp437WithoutControls(std::string_view cp437) {
  std::string out(cp437);
  for (char& c : out) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

}  // namespace vel::platform::terminal
