#include "door/paging/PageTuneLoop.h"

#include <optional>

#include "common/PageTune.h"
#include "door/CallEnds.h"
#include "door/DoorContext.h"
#include "platform/Keyboard.h"

namespace vel::door {
namespace {

constexpr std::int64_t kTicksPerDay = 0x1800B0;
constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr int kHundredthsPerTick = 5;
constexpr std::uint8_t kCtrlK = 11;
constexpr char kFullBlock = '\xDB';

std::int64_t MsSinceMidnight(const platform::LocalTime& t) {
  return ((static_cast<std::int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

class PageLoop {
 public:
  PageLoop(DoorContext& door, std::string_view path) : door_(door) {
    platform::OpenResult opened = door.host.files.TryOpen(path, platform::OpenMode::kRead);
    if (opened.file) tune_.emplace(std::move(*opened.file));
    noted_second_ = door.host.clock.Now().second;
  }

  void Run() {
    auto& state = door_.state;
    do {
      CheckCarrier(door_);
      PlayNextLine();
      TakeSysopKey();
      TakeCallerChar();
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
  void PlayNextLine() {
    if (!tune_) return;
    const TuneStep step = tune_->NextStep();
    auto& speaker = door_.host.speaker;
    switch (step.command) {
      case TuneCommand::kTone:
        if (door_.state.soundOn) speaker.Tone(step.frequency_hz);
        WaitHundredths(step.duration_cs);
        speaker.Off();
        break;
      case TuneCommand::kWait:
        WaitHundredths(step.duration_cs);
        break;
      case TuneCommand::kNone:
        break;
    }
  }

  // d hundredths last d div 5 ticks of the PC clock: sleeps until that tick.
  void WaitHundredths(int duration_cs) {
    const int ticks = duration_cs / kHundredthsPerTick;
    if (ticks <= 0) return;
    pass_took_time_ = true;
    auto& clock = door_.host.clock;
    clock.SleepMs(MsUntilDosTicks(clock.Now(), ticks));
  }

  void TakeSysopKey() {
    auto& keyboard = door_.host.keyboard;
    if (!keyboard.KeyPressed()) return;
    std::uint8_t key = keyboard.ReadKey();
    if (key == 0) {
      keyboard.ReadKey();
      return;
    }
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

  void TakeCallerChar() {
    const int port = door_.state.caller.commPort;
    if (!door_.io.PortCharWaiting(port)) return;
    if (door_.io.PortGetChar(port) == kCtrlK) door_.state.callerAborted = true;
  }

  void CountSecond() {
    const int second = door_.host.clock.Now().second;
    if (second == noted_second_) return;
    noted_second_ = second;
    auto& state = door_.state;
    --state.pageCountdown;
    if (state.caller.ansi && door_.config.useCountdownBar) door_.io.Write(std::string(1, kFullBlock));
    if (state.pageCountdown % 2 == 0 && door_.config.beepRemotely) {
      door_.io.PortSendChar(state.caller.commPort, platform::key::kBell);
    }
  }

  void WaitForSecondOrKey() {
    const platform::LocalTime now = door_.host.clock.Now();
    door_.io.ReleaseTimeSlice(1000 - now.millisecond);
  }

  DoorContext& door_;
  std::optional<TuneReader> tune_;
  int noted_second_ = 0;
  bool pass_took_time_ = false;
};

}  // namespace

std::int64_t MsUntilDosTicks(const platform::LocalTime& now, int ticks) {
  const std::int64_t ms = MsSinceMidnight(now);
  const std::int64_t current_tick = ms * kTicksPerDay / kMsPerDay;
  const std::int64_t target_tick = current_tick + ticks;
  // The first millisecond that reads as the target tick.
  const std::int64_t target_ms = (target_tick * kMsPerDay + kTicksPerDay - 1) / kTicksPerDay;
  return target_ms - ms;
}

void PlayPageTune(DoorContext& door, std::string_view path) {
  PageLoop loop(door, path);
  loop.Run();
}

}  // namespace vel::door
