/*
 * Waits for a chat key while the minute's bookkeeping goes on. ChatWait loops over the carrier
 * check, MinuteTick and a wait with a deadline, and leaves the loop with a key. MinuteTick
 * compares the wall clock with door.minuteCounted, which lives in the door and so carries over
 * from one wait to the next. Time left and chat timer are brought up to date before the clock and
 * status bar are drawn.
 */
#include "door/chat/ChatWait.h"

#include <string>

#include "door/base/CallEnds.h"
#include "door/base/DoorContext.h"
#include "door/base/IdleGuard.h"
#include "door/base/StatusBar.h"
#include "door/base/TextCodes.h"

namespace vel::door::chat {
namespace {

// Wakes just after the minute has turned, not just before it.
constexpr std::int64_t kPastTheMinuteMs = 5;

// Asked on every pass of the key wait: put together by hand, short enough to
// stay inside the string.
std::string HoursMinutes(const platform::LocalTime& t) {
  // The remainder picks the last digit, so 17 gives '1' from 17 / 10 and '7' from 17 itself.
  const auto digit = [](int value) { return static_cast<char>('0' + value % 10); };
  const int hour = t.hour % 100, minute = t.minute % 100;
  return {digit(hour / 10), digit(hour), ':', digit(minute / 10), digit(minute)};
}

std::int64_t MsToNextMinute(const platform::LocalTime& t) {
  // At 42.250 seconds this is 18 * 1000 - 250 + 5 = 17755 ms.
  return (60 - t.second) * 1000LL - t.millisecond + kPastTheMinuteMs;
}

std::uint8_t Attr(std::int16_t foreground, std::int16_t background) {
  // Foreground in the low four bits, background in the high four: 15 on 1 gives 0x1F. The masks
  // keep a larger value from spilling into the other half.
  return static_cast<std::uint8_t>(((background & 0x0F) << 4) | (foreground & 0x0F));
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
  // The place is put back but not the colour, which is one reason ChatKey reports a tick.
  door.io.GotoXY(x, y);
}

bool MinuteTick(DoorContext& door, ChatView view) {
  auto& state = door.state;
  const std::string now = HoursMinutes(door.host.clock.Now());
  if (now == door.minuteCounted) return false;
  door.minuteCounted = now;
  if (!door.config.suspendTime) --state.caller.minutesLeft;
  door.chatTimer.AddMinute();
  const bool clock_shown = state.splitLayout && !state.verticalLayout && !view.helpWindowOpen &&
                           !view.middleBarKeys && door.config.displayClockTimer;
  if (clock_shown) ShowClockAndTimer(door);
  UpdateStatusBarTick(door);
  // Time goes on counting under the help window and may pass zero, hence <= 0: the call then ends
  // at the first tick after the window has closed.
  if (state.caller.minutesLeft <= 0 && !view.helpWindowOpen) EndTimeExpired(door);
  return true;
}

ChatKey ChatWait(DoorContext& door, doorio::Listen what, ChatView view) {
  ChatKey got;
  while (true) {
    CheckCarrier(door);
    // The tick must stand first: with got.ticked in front, one tick would short-circuit the call
    // and later minutes of this wait would go uncounted.
    got.ticked = MinuteTick(door, view) || got.ticked;
    // The wall clock tells how far off the next minute is; the deadline itself runs on the
    // monotonic clock.
    const std::int64_t deadline_ms =
        IdleDeadline(door, door.host.clock.MonotonicMs() + MsToNextMinute(door.host.clock.Now()));
    const doorio::DoorEvent event = door.io.Next(what, deadline_ms);
    if (event.kind == doorio::DoorEvent::Kind::kEnd) EndCarrierLost(door);
    AfterIdleWait(door, event.is_key(), view.typing);
    if (event.is_key()) {
      got.key = event.key;
      break;
    }
  }
  // Every colour request reaches the caller as a sequence; the background
  // is sent only when something left it other than black.
  if (door.io.state.lastBackground != 0) door.io.SetBackground(0);
  return got;
}

// The ticked flag is dropped here; a caller that must set its colour again after a tick needs
// ChatWait itself.
std::uint8_t WaitKeyFromEitherSide(DoorContext& door, ChatView view) {
  const platform::KeyEvent key = ChatWait(door, doorio::Listen::kBothSides, view).key;
  return key.extended ? 0 : key.code;
}

}  // namespace vel::door::chat
