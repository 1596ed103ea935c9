/*
 * Turns the bytes a terminal sends into PC key codes: one byte for an ASCII key, or 0 and a scan
 * code for an extended one. Feed adds a byte to pending_, and Decode matches from the front of it,
 * moving finished keys to keys_, where NextKey takes them out. An unfinished sequence stays
 * pending until more bytes come or its wait runs out. Only time tells a lone Esc from the start of
 * a sequence, so the caller has to call Advance once deadline_ms has passed.
 */
#include "platform/terminal/TerminalKeyDecoder.h"

#include <array>
#include <optional>
#include <span>

#include "platform/Keyboard.h"
#include "platform/terminal/Cp437.h"

namespace vel::platform::terminal {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::size_t kLongestSequence = 32;

using scan::kAlt1;
using scan::kAltBackspace;
using scan::kAltEnter;
using scan::kAltEquals;
using scan::kAltMinus;
using scan::kCtrl2;
using scan::kCtrlF1;
using scan::kF11;
using scan::kShiftF1;
using scan::kShiftTab;

// kComplete means the bytes are accounted for, even if they give no key; kNotMine means they are
// dropped as undecodable, which Feed reports to its caller.
enum class Status { kComplete, kNeedMore, kNotMine };

struct Keys {
  std::array<std::uint8_t, 2> codes{};
  int count = 0;
};

Keys Ascii(std::uint8_t code) { return Keys{{code, 0}, 1}; }
Keys Extended(std::uint8_t scan_code) { return Keys{{0, scan_code}, 2}; }

// length is how many bytes Decode removes from the front of pending_; it must be at least 1 unless
// more bytes are needed, or Decode would loop forever.
struct Match {
  Status status = Status::kNeedMore;
  std::size_t length = 0;
  Keys keys;
};

Match NeedMore() { return Match{}; }
Match Decided(std::size_t length, Keys keys = {}) { return Match{Status::kComplete, length, keys}; }

// Modifier parameter of xterm's "1;m" forms: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
enum class Modifier { kNone, kShift, kCtrl, kAlt };

// Only one modifier survives, ALT before Ctrl before Shift: parameter 6 is bits 5 (Ctrl and Shift)
// and gives kCtrl, parameter 3 is bits 2 and gives kAlt.
Modifier ModifierOf(int parameter) {
  if (parameter < 2) return Modifier::kNone;
  const int bits = parameter - 1;
  if ((bits & (2 | 8)) != 0) return Modifier::kAlt;
  if ((bits & 4) != 0) return Modifier::kCtrl;
  if ((bits & 1) != 0) return Modifier::kShift;
  return Modifier::kNone;
}

// F1..F12 (number 1..12) under a modifier.
Keys FunctionKey(int number, Modifier modifier) {
  // F11 and F12 have scan codes apart from the F1 to F10 run, so they count from bases of their
  // own: 12 gives offset 1 from kF11.
  if (number >= 11) {
    const int offset = number - 11;
    switch (modifier) {
      case Modifier::kShift:
        return Extended(static_cast<std::uint8_t>(scan::kShiftF11 + offset));
      case Modifier::kCtrl:
        return Extended(static_cast<std::uint8_t>(scan::kCtrlF11 + offset));
      case Modifier::kAlt:
        return Extended(static_cast<std::uint8_t>(scan::kAltF11 + offset));
      case Modifier::kNone:
        break;
    }
    return Extended(static_cast<std::uint8_t>(kF11 + offset));
  }
  const int offset = number - 1;
  switch (modifier) {
    case Modifier::kShift:
      return Extended(static_cast<std::uint8_t>(kShiftF1 + offset));
    case Modifier::kCtrl:
      return Extended(static_cast<std::uint8_t>(kCtrlF1 + offset));
    case Modifier::kAlt:
      return Extended(static_cast<std::uint8_t>(scan::kAltF1 + offset));
    case Modifier::kNone:
      break;
  }
  return Extended(static_cast<std::uint8_t>(scan::kF1 + offset));
}

// The same key with ALT held, for terminals that send ALT as an ESC before a sequence.
Keys WithAlt(Keys keys) {
  // Only plain function keys change. ASCII keys, cursor keys and function keys that already carry
  // a modifier come back as they were.
  if (keys.count != 2) return keys;
  const std::uint8_t code = keys.codes[1];
  if (code >= scan::kF1 && code <= scan::kF10) return FunctionKey(code - scan::kF1 + 1, Modifier::kAlt);
  if (code == kF11 || code == scan::kF12) return FunctionKey(code - kF11 + 11, Modifier::kAlt);
  return keys;
}

struct Parameters {
  std::array<int, 4> values{};
  int count = 0;
  bool private_marker = false;  // "<", "=", ">" or "?": a report, never a key
  // A missing parameter and one of 0 both give the fallback, so "ESC [ P" and "ESC [ 1;0 P" are
  // both plain F1.
  int At(int index, int fallback) const {
    return index < count && values[index] > 0 ? values[index] : fallback;
  }
};

// Reads "digits;digits..." and the final byte from offset start on.
// Result: length through the final byte, or 0 while it is unfinished, or
// SIZE_MAX when a byte that cannot belong to a sequence breaks it.
std::size_t ParseParameters(std::span<const std::uint8_t> bytes, std::size_t start, Parameters& params,
                            std::uint8_t& final_byte) {
  std::size_t i = start;
  // True while digits belong to the current parameter. In "1;3P" the 1 opens the first, the
  // semicolon closes it and the 3 opens the second; in ";5A" the semicolon itself counts an empty
  // first one, so 5 is still the second.
  bool open = false;
  for (; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b >= '0' && b <= '9') {
      if (!open) {
        if (params.count < static_cast<int>(params.values.size())) ++params.count;
        open = true;
      }
      int& value = params.values[params.count - 1];
      // The check keeps a long run of digits from overflowing: the value stops growing at five
      // digits.
      if (value < 10000) value = value * 10 + (b - '0');
    } else if (b == ';' || b == ':') {
      if (!open && params.count < static_cast<int>(params.values.size())) ++params.count;
      open = false;
    } else if (b >= 0x3C && b <= 0x3F) {
      params.private_marker = true;
    } else if (b >= 0x20 && b <= 0x2F) {
      continue;  // intermediate bytes: no key of ours uses them
    } else if (b >= 0x40 && b <= 0x7E) {
      final_byte = b;
      return i + 1;
    } else {
      return SIZE_MAX;
    }
  }
  return 0;
}

// The cursor keys, alike in the CSI and the SS3 (application mode) form.
std::optional<std::uint8_t> CursorKey(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    default:
      return std::nullopt;
  }
}

// Modifiers count for function keys only: "ESC [ 1;5 A" is plain Up. A sequence that matches
// nothing returns no key but is still consumed, so its bytes are not taken for typing.
Keys CsiKey(const Parameters& params, std::uint8_t final_byte) {
  if (params.private_marker) return {};
  if (const auto key = CursorKey(final_byte)) return Extended(*key);
  switch (final_byte) {
    // SyncTERM and other BBS terminals (ANSI-BBS keys)
    case 'K':
      return Extended(scan::kEnd);
    case '@':
      return Extended(scan::kIns);
    case 'V':
      return Extended(scan::kPgUp);
    case 'U':
      return Extended(scan::kPgDn);
    case 'Z':
      return Extended(kShiftTab);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      // P to S follow each other in ASCII, so "ESC [ 1;5 Q" gives number 2 with parameter 5,
      // Ctrl-F2.
      return FunctionKey(final_byte - 'P' + 1, ModifierOf(params.At(1, 1)));
    case '~':
      break;
    default:
      return {};
  }
  const Modifier modifier = ModifierOf(params.At(1, 1));
  switch (params.At(0, 0)) {
    case 1:
    case 7:
      return Extended(scan::kHome);
    case 2:
      return Extended(scan::kIns);
    case 3:
      return Extended(scan::kDel);
    case 4:
    case 8:
      return Extended(scan::kEnd);
    case 5:
      return Extended(scan::kPgUp);
    case 6:
      return Extended(scan::kPgDn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // The numbering skips 16 and 22, so the amount taken off grows by one after each gap: 15 is
      // F5, 17 is F6, 21 is F10 and 23 is F11.
      return FunctionKey(params.At(0, 0) - 10, modifier);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(params.At(0, 0) - 11, modifier);
    case 23:
    case 24:
      return FunctionKey(params.At(0, 0) - 12, modifier);
    default:
      return {};
  }
}

Keys Ss3Key(const Parameters& params, std::uint8_t final_byte) {
  if (const auto key = CursorKey(final_byte)) return Extended(*key);
  switch (final_byte) {
    case 'M':
      return Ascii('\r');
    case 'P':
    case 'Q':
    case 'R':
    case 'S': {
      // Some terminals put the modifier right after the O ("ESC O 3 P").
      const int modifier = params.count > 0 ? params.values[params.count - 1] : 1;
      return FunctionKey(final_byte - 'P' + 1, ModifierOf(modifier));
    }
    case 't':
      return FunctionKey(5, Modifier::kNone);  // SyncTERM's F5
    default:
      return {};
  }
}

Match MatchEscape(std::span<const std::uint8_t> bytes);

// ESC [ or ESC O followed by parameters and a final byte.
Match MatchSequence(std::span<const std::uint8_t> bytes, bool csi) {
  // Has to come before the general parse, which would take the second '[' for a final byte and
  // leave the letter to be read as a typed key.
  if (csi && bytes.size() >= 3 && bytes[2] == '[') {
    // Linux console F1..F5: ESC [ [ A..E
    if (bytes.size() < 4) return NeedMore();
    if (bytes[3] >= 'A' && bytes[3] <= 'E')
      return Decided(4, FunctionKey(bytes[3] - 'A' + 1, Modifier::kNone));
    return Decided(4);
  }
  Parameters params;
  std::uint8_t final_byte = 0;
  const std::size_t end = ParseParameters(bytes, 2, params, final_byte);
  if (end == 0) return NeedMore();
  if (end == SIZE_MAX) {
    // A broken sequence: drop what belonged to it; the odd byte is read again.
    std::size_t length = 2;
    while (length < bytes.size() && bytes[length] >= 0x20 && bytes[length] < 0x7F) ++length;
    // "ESC [ 1" followed by a carriage return loses its first three bytes, and the return is then
    // decoded as Enter.
    return Decided(length);
  }
  return Decided(end, csi ? CsiKey(params, final_byte) : Ss3Key(params, final_byte));
}

Match MatchEscape(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2) return NeedMore();
  const std::uint8_t b = bytes[1];
  if (b == '[') return bytes.size() < 3 ? NeedMore() : MatchSequence(bytes, true);
  if (b == 'O') return bytes.size() < 3 ? NeedMore() : MatchSequence(bytes, false);
  if (b == kEsc) {
    // ESC before a whole sequence: the sequence's key with ALT held.
    if (bytes.size() < 3) return NeedMore();
    if (bytes[2] != '[' && bytes[2] != 'O') return Decided(1, Ascii(kEsc));
    // The inner match starts at the second ESC, which '[' or 'O' follows, so this goes only one
    // level deep. "ESC ESC [ 1 1 ~" matches five bytes as F1, then gives ALT-F1 with length 6.
    const Match inner = MatchEscape(bytes.subspan(1));
    if (inner.status != Status::kComplete) return inner;
    return Decided(inner.length + 1, WithAlt(inner.keys));
  }
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
    return Decided(2, Extended(scan::AltLetter(static_cast<char>(b))));
  // The digit codes run 1 to 9 and then 0, as on the keyboard's top row: '3' is kAlt1 + 2 and '0'
  // is kAlt1 + 9.
  if (b >= '1' && b <= '9') return Decided(2, Extended(static_cast<std::uint8_t>(kAlt1 + (b - '1'))));
  if (b == '0') return Decided(2, Extended(kAlt1 + 9));
  if (b == '-') return Decided(2, Extended(kAltMinus));
  if (b == '=') return Decided(2, Extended(kAltEquals));
  if (b == 0x7F || b == 8) return Decided(2, Extended(kAltBackspace));
  if (b == '\r') return Decided(2, Extended(kAltEnter));
  // ALT with other printable keys gives no PC key code.
  if (b >= 0x20 && b < 0x7F) return Decided(2);
  // A control or high byte after ESC does not belong to it. Only the ESC is consumed, and the
  // other byte is decoded on the next pass.
  return Decided(1, Ascii(kEsc));
}

// What an unfinished escape sequence means once the terminal has stopped sending.
Match DecideAtDeadline(std::span<const std::uint8_t> bytes) {
  // With a second ESC waiting, only the first is settled here; Decode comes round again for the
  // rest.
  if (bytes.size() == 1 || bytes[1] == kEsc) return Decided(1, Ascii(kEsc));
  // ALT-O looks just like the start of an SS3 sequence, so it can be told only once nothing has
  // followed.
  if (bytes.size() == 2 && bytes[1] == 'O') return Decided(2, Extended(scan::AltLetter('O')));
  return Decided(bytes.size());
}

Match MatchUtf8(std::span<const std::uint8_t> bytes) {
  const std::uint8_t lead = bytes[0];
  std::size_t length = 0;
  char32_t cp = 0;
  // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the single dropped
  // byte, as do stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return Match{Status::kNotMine, 1, {}};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return NeedMore();
    // Drops the bytes before the odd one and leaves that one to be read again: 0xC3 followed by
    // 'A' loses the 0xC3 and still gives 'A'.
    if ((bytes[i] & 0xC0) != 0x80) return Match{Status::kNotMine, i, {}};
    // For E2 94 80 cp goes from 0x02 to 0x94 to 0x2500, a box-drawing line.
    cp = (cp << 6) | (bytes[i] & 0x3F);
  }
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF));
  if (overlong) return Match{Status::kNotMine, length, {}};
  const auto byte = Cp437FromUnicode(cp);
  // A character that CP437 lacks becomes '?', so the key press is not lost without a trace.
  return Decided(length, Ascii(byte.value_or('?')));
}

Match MatchBytes(std::span<const std::uint8_t> bytes, bool utf8) {
  const std::uint8_t b = bytes[0];
  if (b == kEsc) return MatchEscape(bytes);
  // A bare 0 in keys_ would read as the start of an extended key, so the NUL byte becomes the
  // Ctrl-2 scan code.
  if (b == 0) return Decided(1, Extended(kCtrl2));
  if (b == 0x7F) return Decided(1, Ascii(8));
  // Without UTF-8 a high byte passes through unchanged as the key's code.
  if (b >= 0x80 && utf8) return MatchUtf8(bytes);
  return Decided(1, Ascii(b));
}

}  // namespace

void TerminalKeyDecoder::Decode(bool at_deadline) {
  while (!pending_.empty()) {
    const std::span<const std::uint8_t> bytes(pending_);
    Match match = MatchBytes(bytes, utf8_);
    if (match.status == Status::kNeedMore) {
      // No key sequence is this long: a runaway report is cut off at once.
      if (!at_deadline && bytes.size() < kLongestSequence) return;
      // What waits without a leading ESC is a cut-off UTF-8 character; the whole of it is dropped.
      match = bytes[0] == kEsc ? DecideAtDeadline(bytes) : Match{Status::kNotMine, bytes.size(), {}};
    }
    if (match.status == Status::kNotMine) dropped_ = true;
    for (int i = 0; i < match.keys.count; ++i) keys_.push_back(match.keys.codes[i]);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(match.length));
  }
}

TerminalKeyDecoder::Result TerminalKeyDecoder::Feed(std::uint8_t byte, std::int64_t now_ms) {
  // Settles an overdue sequence before the new byte joins it: ESC and then 'x' after the wait
  // gives Esc and 'x', not ALT-X.
  Advance(now_ms);
  pending_.push_back(byte);
  last_byte_ms_ = now_ms;
  // Cleared after Advance, so the result speaks only of the decoding this byte set off.
  dropped_ = false;
  Decode(false);
  if (!pending_.empty()) return Result::kNeedMore;
  // kNotMine does not mean that no key came: a broken character and the good key after it can be
  // settled in the same call.
  return dropped_ ? Result::kNotMine : Result::kComplete;
}

void TerminalKeyDecoder::Advance(std::int64_t now_ms) {
  if (!pending_.empty() && now_ms >= last_byte_ms_ + kEscapeWaitMs) Decode(true);
}

std::optional<std::int64_t> TerminalKeyDecoder::deadline_ms() const {
  if (pending_.empty()) return std::nullopt;
  // Counted from the latest byte, so each new byte gives an unfinished sequence the full wait
  // again.
  return last_byte_ms_ + kEscapeWaitMs;
}

std::uint8_t TerminalKeyDecoder::NextKey() {
  // An extended key also starts with 0, so the value alone does not show that the queue is empty.
  if (keys_.empty()) return 0;
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace vel::platform::terminal
