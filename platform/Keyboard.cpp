#include "platform/Keyboard.h"

namespace vel::platform::scan {

std::uint8_t AltLetter(char letter) {
  // The letter keys' scan codes follow the rows of the PC keyboard.
  static constexpr std::uint8_t kByLetter[26] = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
  };
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return kByLetter[letter - 'A'];
}

}  // namespace vel::platform::scan

namespace vel::platform {

std::optional<KeyEvent> Keyboard::TakeKeyEvent() {
  if (!KeyPressed()) return std::nullopt;
  const std::uint8_t code = ReadKey();
  if (code != 0) return KeyEvent{KeySide::kLocal, false, code};
  if (!KeyPressed()) return std::nullopt;
  const std::uint8_t scan_code = ReadKey();
  if (scan_code == 0) return std::nullopt;
  return KeyEvent{KeySide::kLocal, true, scan_code};
}

}  // namespace vel::platform
