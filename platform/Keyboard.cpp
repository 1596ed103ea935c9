#include "platform/Keyboard.h"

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
