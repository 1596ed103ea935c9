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
  // The caller's minutes left as the door gave them to Open (kept at 59999
  // above 60000). The layer never counts them down: its watch only ends a
  // call that came with none left (0 or less) at the first key wait, showing
  // them as HH:MM:SS. Once the call runs, the chats' once-a-minute tick
  // counts the caller's minutes (CallerInfo::minutesLeft) and ends a call
  // that runs out itself ("Time Expired!", held while the help window is
  // open); it leaves this field alone, so the watch never ends such a call
  // first.
  std::int32_t timeLeft = 0;
  std::uint8_t lastError = 0;  // 2 no line, 9 display file missing
  // The caller's terminal understands ANSI colour and cursor codes. DoorIo's
  // own operations send them to every caller; what draws for one caller
  // (Pane, the chats, paging) asks this first. The door sets it from the
  // drop file after Open.
  bool ansi = true;

  Multitasker multitasker = Multitasker::kNone;
  std::uint16_t desqviewWindow = 0;
  bool shareLoaded = false;
};

namespace doorio_error {
inline constexpr std::uint8_t kNoDriver = 2;
inline constexpr std::uint8_t kFileMissing = 9;
}  // namespace doorio_error

}  // namespace vel::doorio
