/*
 * Collects one line of text from the caller and the SysOp together. Run waits for events, follows
 * Scroll Lock between them and sends each key through the filter of its own side; both filters
 * then feed the shared Handle, which edits one buffer and one cursor. EndLine stores the buffer as
 * the page reason and raises the line count, which is what stops Run.
 */
#include "door/paging/ReasonInput.h"

#include <array>
#include <optional>
#include <string>

#include "common/CharClass.h"
#include "common/PcColours.h"
#include "door/base/BothScreens.h"
#include "door/base/CallEnds.h"
#include "door/base/DoorContext.h"
#include "door/base/StatusBar.h"
#include "platform/Keyboard.h"

namespace vel::door {
namespace {

using namespace platform::key;

constexpr std::size_t kReasonCapacity = 78;
constexpr int kFirstLine = 10;
constexpr int kLineEndColumn = 80;
constexpr int kBellLimitColumn = 72;
constexpr char kInputDot = '\xFA';
// Scroll Lock can change without a key reaching the door (a console LED),
// so while a keyboard that has one is attached the wait looks at it again
// this often; a headless door's wait sleeps until a key or its deadline.
constexpr std::int64_t kScrollLockLookMs = 250;

// Control codes that never reach the reason: the SysOp's and the caller's.
bool DroppedControl(std::uint8_t c) {
  // The gaps matter: bell (7), backspace (8) and Enter (13) must get through to Handle. Ctrl-S
  // (19) gets through as well, but Handle ignores it.
  return (c >= 1 && c <= 6) || (c >= 9 && c <= 11) || (c >= 14 && c <= 17) || c == 20 || c == 22 ||
         (c >= 24 && c <= 26);
}

class ReasonInput {
 public:
  explicit ReasonInput(DoorContext& door)
      : door_(door), colour_(static_cast<std::uint8_t>(door.config.colourSysLowerCase)) {}

  void Run() {
    const IdleWatch idle(door_);
    while (lines_done_ < 1) {
      CheckCarrier(door_);
      FollowScrollLock();
      const std::int64_t look_ms = door_.io.HasScrollLock()
                                       ? door_.host.clock.MonotonicMs() + kScrollLockLookMs
                                       : doorio::DoorIo::kNoDeadline;
      const doorio::DoorEvent event = door_.io.Next(doorio::Listen::kBothSides, IdleDeadline(door_, look_ms));
      if (event.kind == doorio::DoorEvent::Kind::kEnd) EndCarrierLost(door_);
      // Called after every wait, including one that only reached its Scroll Lock deadline, and
      // told whether a key arrived.
      AfterIdleWait(door_, event.is_key(), TypingMode::kNormal);
      if (!event.is_key()) continue;
      if (event.key.side == platform::KeySide::kRemote) {
        TakeCallerChar(event.key.code);
      } else {
        TakeLocalKey(event.key);
      }
    }
  }

 private:
  void FollowScrollLock() {
    auto& state = door_.state;
    // A quiet user's sound was switched off at start-up; following Scroll Lock here would switch
    // it on again.
    if (state.quietUser) return;
    const bool sound_on = !door_.io.ScrollLock();
    state.soundOn = sound_on;
    // Empty until the first look, so the state is drawn once at the start and afterwards only when
    // it changes.
    if (shown_ && *shown_ == sound_on) return;
    shown_ = sound_on;
    ShowSoundState(door_, sound_on);
  }

  void TakeCallerChar(std::uint8_t c) {
    if (c == kDelete) c = kBackspace;  // the Backspace key of most of today's terminals
    // Zero is the code Handle ignores, so a filtered key is turned into it rather than needing a
    // separate way out.
    if (DroppedControl(c) || c == kEscape) c = 0;
    if (door_.state.caller.ansi) SwitchClassColour(c, CallerColours());
    Handle(c);
  }

  void TakeLocalKey(const platform::KeyEvent& key) {
    std::uint8_t c = key.code;
    if (key.extended) {
      // The SysOp's hot keys of the reason input; other extended keys do nothing.
      using platform::scan::AltLetter;
      if (c == AltLetter('L')) LineNoise(door_);
      if (c == AltLetter('H')) HangUpCaller(door_);
      if (c == AltLetter('B')) LockOutCaller(door_);
      if (c == AltLetter('X')) ThankYouExit(door_);
      // An extended code is a scan code, not a character, so it must not reach Handle.
      return;
    }
    if (c == kDelete) c = kBackspace;
    if (DroppedControl(c)) c = 0;
    SwitchClassColour(c, SysopColours());
    Handle(c);
  }

  std::array<std::int16_t, 5> CallerColours() const {
    const auto& c = door_.config;
    // SwitchClassColour indexes these by class number minus one, so the order here and in
    // SysopColours must follow the CharClass values after kNone.
    return {c.colourUsrPunctuation, c.colourUsrNumbers, c.colourUsrUpperCase, c.colourUsrLowerCase,
            c.colourUsrHighBit};
  }
  std::array<std::int16_t, 5> SysopColours() const {
    const auto& c = door_.config;
    return {c.colourSysPunctuation, c.colourSysNumbers, c.colourSysUpperCase, c.colourSysLowerCase,
            c.colourSysHighBit};
  }

  void SwitchClassColour(std::uint8_t c, const std::array<std::int16_t, 5>& colours) {
    const CharClass cls = CharClassOf(c);
    // Zero and other codes without a class keep the current colour, and a run of the same class
    // sends the colour change once.
    if (cls == CharClass::kNone || cls == last_class_) return;
    colour_ = static_cast<std::uint8_t>(colours[static_cast<std::size_t>(cls) - 1]);
    SetCallerColour(door_, colour_);
    last_class_ = cls;
  }

  void Handle(std::uint8_t c) {
    const bool ansi = door_.state.caller.ansi;
    switch (c) {
      case 0:
      case kEscape:
      case kCtrlS:
        return;
      case kEnter:
        door_.io.WriteLine("", 1);
        EndLine();
        return;
      case kBackspace:
        // Nothing to rub out at the line's start.
        if (cursor_x_ <= 1) return;
        if (!buffer_.empty()) buffer_.pop_back();
        // With cursor_x_ at 5, the cursor is put on column 5, steps back to 4, prints the dot over
        // the old character and steps back to 4 again, which matches the lowered cursor_x_. The
        // typing colour is then restored for the next character.
        if (ansi) door_.io.GotoXY(cursor_x_, cursor_y_);
        --cursor_x_;
        if (ansi) {
          door_.io.Write("\b");
          SetCallerColour(door_, kLightGray);
          door_.io.Write(std::string(1, kInputDot) + "\b");
          SetCallerColour(door_, colour_);
        } else {
          door_.io.Write("\b \b");
        }
        return;
      default:
        break;
    }
    // The first character is placed explicitly, since drawing the box or the status may have left
    // the cursor elsewhere.
    if (cursor_x_ == 1 && ansi) door_.io.GotoXY(cursor_x_, cursor_y_);
    if (c != kBell) door_.io.Write(std::string(1, static_cast<char>(c)));
    if (buffer_.size() < kReasonCapacity) buffer_ += static_cast<char>(c);
    ++cursor_x_;
    // A bell prints nothing, so below the limit the column just counted is given back. The bell
    // itself stays in the buffer.
    if (c == kBell && cursor_x_ < kBellLimitColumn) {
      RingCallerBell(door_);
      --cursor_x_;
    }
    // Starting from column 1, the 79th printed character brings the cursor to 80 and closes the
    // line without Enter.
    if (cursor_x_ >= kLineEndColumn) EndLine();
  }

  void EndLine() {
    door_.state.pageReason = buffer_;
    buffer_.clear();
    ++lines_done_;
    cursor_x_ = 1;
    ++cursor_y_;
  }

  DoorContext& door_;
  std::string buffer_;
  int cursor_x_ = 1;
  int cursor_y_ = kFirstLine;
  int lines_done_ = 0;
  CharClass last_class_ = CharClass::kNone;
  std::uint8_t colour_;  // the colour of the class last typed
  std::optional<bool> shown_;
};

}  // namespace

void ReadPageReason(DoorContext& door) {
  ReasonInput input(door);
  input.Run();
}

}  // namespace vel::door
