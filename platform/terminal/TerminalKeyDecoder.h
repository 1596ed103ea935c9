#pragma once
// Turns the bytes a terminal sends for key presses (xterm, VT220, the Linux
// console, PuTTY, rxvt, SyncTERM) into the key codes the BIOS delivered: an
// ASCII code, or 0 followed by the PC scan code of an extended key.
//
// ALT+key arrives as ESC followed by the key, so a lone ESC can only be told
// from the start of a sequence by waiting. The decoder owns no timer: it is
// told the time with every byte and by Advance(), and names the moment by
// which it must hear the time again (deadline_ms).

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace vel::platform::terminal {

class TerminalKeyDecoder {
 public:
  // How long a terminal may take to send the rest of a sequence after ESC.
  static constexpr std::int64_t kEscapeWaitMs = 50;

  enum class Result {
    kComplete,  // the bytes so far were decided (into keys, or dropped as a terminal report)
    kNeedMore,  // an unfinished sequence waits for more bytes or for its deadline
    kNotMine,   // the byte is no key at all (broken UTF-8) and was dropped
  };

  // utf8: the terminal sends UTF-8 (typed characters become code page 437);
  // otherwise bytes above 127 are taken as code page 437 already.
  explicit TerminalKeyDecoder(bool utf8) : utf8_(utf8) {}

  Result Feed(std::uint8_t byte, std::int64_t now_ms);
  // Decides what waits once its deadline has passed.
  void Advance(std::int64_t now_ms);
  // Time by which Advance must be called, while an unfinished sequence waits.
  std::optional<std::int64_t> deadline_ms() const;

  bool HasKey() const { return !keys_.empty(); }
  // Next key code (0 when none waits).
  std::uint8_t NextKey();

 private:
  void Decode(bool at_deadline);

  bool utf8_;
  std::vector<std::uint8_t> pending_;
  std::int64_t last_byte_ms_ = 0;
  bool dropped_ = false;
  std::deque<std::uint8_t> keys_;
};

}  // namespace vel::platform::terminal
