#include "door/chat/ChatWait.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "door/base/CallEnds.h"
#include "door/base/DoorContext.h"
#include "door/base/StatusBar.h"
#include "door/base/TextCodes.h"

namespace vel::door::chat {
namespace {

// While only the SysOp's keys may end a wait, a caller's byte that waits
// would wake every wait at once; this keeps such a wait from spinning.
constexpr std::int64_t kHeldBackPollMs = 50;
// Wakes just after the minute has turned, not just before it.
constexpr std::int64_t kPastTheMinuteMs = 5;

std::string HoursMinutes(const platform::LocalTime& t) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", t.hour % 100, t.minute % 100);
  return text;
}

std::int64_t MsToNextMinute(const platform::LocalTime& t) {
  return (60 - t.second) * 1000LL - t.millisecond + kPastTheMinuteMs;
}

std::uint8_t Attr(std::int16_t foreground, std::int16_t background) {
  return static_cast<std::uint8_t>(((background & 0x0F) << 4) | (foreground & 0x0F));
}

// True when the key waited for is there; else blocks until input arrives or
// max_ms pass.
bool KeyArrivedElseBlock(DoorContext& door, WaitFor what, std::int64_t max_ms) {
  const bool remote = door.io.RemoteWaiting();
  if (door.host.keyboard.KeyPressed() || (what == WaitFor::kEitherSide && remote)) return true;
  if (remote) {
    door.host.clock.SleepMs(std::min(kHeldBackPollMs, max_ms));
  } else {
    door.io.ReleaseTimeSlice(max_ms);
  }
  return false;
}

}  // namespace

void ShowClockAndTimer(DoorContext& door) {
  auto& screen = door.host.screen;
  const int x = screen.WhereX();
  const int y = screen.WhereY();
  const auto& c = door.config;
  door.io.GotoXY(c.clockX, c.clockY);
  door.io.SetColour(Attr(c.colourTimeClock, c.colourClockBackground));
  door.io.Write(ExpandTextCodes("@T", door));
  door.io.GotoXY(c.timerX, c.timerY);
  door.io.SetColour(Attr(c.colourChatTimer, c.colourTimerBackground));
  door.io.Write(ExpandTextCodes("@C", door));
  door.io.GotoXY(x, y);
}

bool MinuteTick(DoorContext& door) {
  auto& state = door.state;
  const std::string now = HoursMinutes(door.host.clock.Now());
  if (now == state.startTime.str()) return false;
  state.startTime = now;
  if (!door.config.suspendTime) --state.caller.minutesLeft;
  door.chatTimer.AddMinute();
  const bool clock_shown = state.splitLayout && !state.verticalLayout && !state.helpWindowOpen &&
                           !state.middleBarKeys && door.config.displayClockTimer;
  if (clock_shown) ShowClockAndTimer(door);
  UpdateStatusBarTick(door);
  if (state.caller.minutesLeft <= 0 && !state.helpWindowOpen) EndTimeExpired(door);
  return true;
}

bool ChatWait(DoorContext& door, WaitFor what) {
  bool ticked = false;
  while (true) {
    CheckCarrier(door);
    ticked = MinuteTick(door) || ticked;
    if (KeyArrivedElseBlock(door, what, MsToNextMinute(door.host.clock.Now()))) break;
  }
  // Every colour request reaches the caller as a sequence; the background
  // is sent only when something left it other than black.
  if (door.io.state.lastBackground != 0) door.io.SetBackground(0);
  return ticked;
}

void WaitForSysopKey(DoorContext& door) {
  do {
    CheckCarrier(door);
  } while (!KeyArrivedElseBlock(door, WaitFor::kLocalKey, doorio::DoorIo::kIdleWaitMs));
}

std::uint8_t ReadSysopKey(DoorContext& door) {
  WaitForSysopKey(door);
  return door.host.keyboard.ReadKey();
}

std::uint8_t WaitKeyFromEitherSide(DoorContext& door) {
  ChatWait(door, WaitFor::kEitherSide);
  auto& keyboard = door.host.keyboard;
  if (keyboard.KeyPressed()) {
    const std::uint8_t key = keyboard.ReadKey();
    if (key == 0 && keyboard.KeyPressed()) keyboard.ReadKey();
    return key;
  }
  return door.io.PortGetChar(door.state.caller.commPort);
}

}  // namespace vel::door::chat
