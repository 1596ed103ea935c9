#pragma once
// What DoorIo remembers between calls. The door's other parts read these
// fields and switch some of them (localOutput, remoteOutput, localKeyboard,
// remoteInput, echoMask, timeLeft) while they work.

#include <cstdint>

namespace vel::doorio {

enum class Multitasker : std::uint8_t { kNone = 0, kDesqview = 1, kOs2 = 2, kWindows = 3 };

struct DoorIoState {
  std::int32_t port = 1;   // COM port as the BBS counts it
  std::int32_t speed = 0;  // 0 = local session: no line at all
  bool opened = false;     // before Open every operation does nothing
  bool online = false;     // false once the carrier is gone
  bool localOutput = true;
  bool remoteOutput = true;
  bool localKeyboard = true;
  bool remoteInput = true;
  bool localBell = true;  // Open clears it when it opens a line
  bool idleRelease = true;
  std::uint8_t lastForeground = 0;  // plus 128 while blink is on
  std::uint8_t lastBackground = 0;
  bool blinkOn = false;
  bool boldOn = false;
  std::uint8_t savedX = 1;
  std::uint8_t savedY = 1;
  char echoMask = 0;  // ReadLine echoes this instead of the typed character
  std::int32_t timeLeft = 0;
  std::uint8_t lastError = 0;  // 2 no line, 9 display file missing

  Multitasker multitasker = Multitasker::kNone;
  std::uint16_t desqviewWindow = 0;
  bool shareLoaded = false;
};

namespace doorio_error {
inline constexpr std::uint8_t kNoDriver = 2;
inline constexpr std::uint8_t kFileMissing = 9;
}  // namespace doorio_error

}  // namespace vel::doorio
