#include "door/paging/PageTuneLoop.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/PageTune.h"
#include "common/TuneStepper.h"
#include "door/base/CallEnds.h"
#include "door/base/DoorActivity.h"
#include "door/base/DoorContext.h"
#include "platform/Keyboard.h"

namespace vel::door {
namespace {

constexpr char kFullBlock = '\xDB';
// A long note is slept through in pieces of this length, so that a caller
// who hangs up (or a BBS that ends the door) is noticed within a second.
constexpr std::int64_t kLongestSleepMs = 1000;

class PageLoop {
 public:
  PageLoop(DoorContext& door, std::string_view path)
      : door_(door), stepper_(door.host.speaker, door.host.clock, TuneTiming::kDosTicks) {
    platform::OpenResult opened = door.host.files.TryOpen(path, platform::OpenMode::kRead);
    if (opened.file) tune_.emplace(std::move(*opened.file), door_.host.termination);
    noted_second_ = door.host.clock.Now().second;
  }

  void Run() {
    auto& state = door_.state;
    do {
      CheckCarrier(door_);
      PlayNextLine();
      if (const std::optional<platform::KeyEvent> key = NextKey()) {
        if (key->side == platform::KeySide::kLocal) {
          TakeSysopKey(*key);
        } else {
          TakeCallerChar(*key);
        }
      }
      CountSecond();
      if (!tune_ || tune_->at_end()) {
        // A tune that takes no time (or none at all) must not spin: the
        // pass waits for the next second or for a key.
        if (!pass_took_time_) WaitForSecondOrKey();
        pass_took_time_ = false;
      }
    } while (!state.pageEndedBySysop && !state.callerAborted && state.pageCountdown > 0);
  }

 private:
  // One line, played to its end: keys wait until the note is over.
  void PlayNextLine() {
    if (!tune_) return;
    stepper_.Start(tune_->NextStep(), door_.state.soundOn);
    auto& clock = door_.host.clock;
    while (const std::optional<std::int64_t> deadline = stepper_.deadline_ms()) {
      const std::int64_t now = clock.MonotonicMs();
      if (stepper_.Advance(now)) break;
      pass_took_time_ = true;
      clock.SleepMs(std::min(*deadline - now, kLongestSleepMs));
      if (clock.MonotonicMs() < *deadline) CheckCarrier(door_);
    }
  }
  // One key per line: the one the idle wait ended on, else one that waits
  // now (the SysOp's first).
  std::optional<platform::KeyEvent> NextKey() {
    if (idle_key_) return std::exchange(idle_key_, std::nullopt);
    const doorio::DoorEvent event = door_.io.Next(doorio::Listen::kBothSides, door_.host.clock.MonotonicMs());
    if (!event.is_key()) return std::nullopt;
    return event.key;
  }

  // Extended keys do nothing here.
  void TakeSysopKey(const platform::KeyEvent& event) {
    if (event.extended) return;
    std::uint8_t key = event.code;
    if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
    auto& state = door_.state;
    const auto& config = door_.config;
    switch (key) {
      case '1':
      case '2':
      case '3': {
        const PString<60>* names[] = {&config.coSysopName1, &config.coSysopName2, &config.coSysopName3};
        const PString<60>& name = *names[key - '1'];
        if (name.empty()) return;
        state.sysopChatName = name.str();
        Answer();
        return;
      }
      case 'C':
        Answer();
        return;
      case 'A':
        state.answered = false;
        state.pageEndedBySysop = true;
        return;
      case 'S':
        state.soundOn = !state.soundOn;
        return;
      default:
        return;
    }
  }

  void Answer() {
    door_.state.answered = true;
    door_.state.pageEndedBySysop = true;
  }

  void TakeCallerChar(const platform::KeyEvent& event) {
    if (event.code == platform::key::kCtrlK) door_.state.callerAborted = true;
  }

  void CountSecond() {
    const int second = door_.host.clock.Now().second;
    if (second == noted_second_) return;
    noted_second_ = second;
    auto& state = door_.state;
    --state.pageCountdown;
    TellPageCountdown(door_);
    if (state.caller.ansi && door_.config.useCountdownBar) door_.io.Write(std::string(1, kFullBlock));
    if (state.pageCountdown % 2 == 0 && door_.config.beepRemotely) {
      door_.io.PortSendChar(state.caller.commPort, platform::key::kBell);
    }
  }

  void WaitForSecondOrKey() {
    const platform::LocalTime now = door_.host.clock.Now();
    const std::int64_t deadline_ms = door_.host.clock.MonotonicMs() + 1000 - now.millisecond;
    const doorio::DoorEvent event = door_.io.Next(doorio::Listen::kBothSides, deadline_ms);
    if (event.is_key()) idle_key_ = event.key;
  }

  DoorContext& door_;
  TuneStepper stepper_;
  std::optional<TuneReader> tune_;
  int noted_second_ = 0;
  bool pass_took_time_ = false;
  std::optional<platform::KeyEvent> idle_key_;
};

}  // namespace

void PlayPageTune(DoorContext& door, std::string_view path) {
  PageLoop loop(door, path);
  loop.Run();
}

}  // namespace vel::door
