#include "player/VelPlay.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "common/AsciiText.h"
#include "common/ConsoleHelpers.h"
#include "common/TuneStepper.h"
#include "platform/Keyboard.h"

namespace vel {

namespace {

using namespace platform::key;

constexpr int kMarkerColourBase = 10;  // LightGreen; the random part adds 0..4
constexpr int kMarkerColourSpread = 5;
// One PC clock tick: how long a pass over a tune without any sound or pause
// gives the processor away, so that such a tune spins the marker without
// spinning the processor; also the longest stretch of a note between two
// looks at a termination request.
constexpr std::int64_t kClockTickMs = 55;

// The colour of the next marker, from a generator seeded afresh with the time
// of day, so that markers drawn within one clock tick share a colour.
int MarkerColour(const platform::Clock& clock) {
  platform::DosTime t = clock.DosTimeOfDay();
  auto seed = static_cast<std::uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths);
  std::minstd_rand random(seed);
  return kMarkerColourBase + static_cast<int>(random() % kMarkerColourSpread);
}

// The spinning marker: "/", 196, "\\", 179 and round again, starting after "/".
class SpinningMarker {
 public:
  std::uint8_t Advance() {
    static constexpr std::array<std::uint8_t, 4> kCycle = {'/', 196, '\\', 179};
    index_ = (index_ + 1) % kCycle.size();
    return kCycle[index_];
  }

 private:
  std::size_t index_ = 0;
};

}  // namespace

// Keys wait for the line's end, but Ctrl-C or the end of the session does
// not: a note of several minutes would otherwise keep sounding after the
// SysOp asked the player to stop.
void PlayTuneStep(const TuneStep& step, platform::Speaker& speaker, platform::Clock& clock,
                  const platform::Termination& termination) {
  TuneStepper stepper(speaker, clock, TuneTiming::kDelay);
  stepper.Start(step);
  while (!stepper.Advance(clock.MonotonicMs())) {
    if (termination.Requested()) {
      stepper.Stop();
      return;
    }
    clock.SleepMs(std::min(*stepper.deadline_ms() - clock.MonotonicMs(), kClockTickMs));
  }
}

int RunVelPlay(platform::Host& host, std::span<const std::string> args,
               const std::function<void()>& before_playing, const std::function<bool()>& terminal_gone) {
  platform::Screen& screen = host.screen;
  screen.WriteLine();
  SayLine(screen, "PageTune Player");
  SayLine(screen, "For Use With Velmora v3.70");

  const std::string name = args.empty() ? std::string() : args.front();
  if (name.empty() || !host.files.Exists(name)) {
    SayLine(screen, "Usage : VelPlay.Exe [PageTune.VEL]");
    screen.Flush();
    return 0;
  }

  TuneReader tune(host.files.Open(name, platform::OpenMode::kRead), host.termination);
  if (before_playing) before_playing();
  WriteClassColoured(screen, "Now Playing " + UpperCaseAscii(name) + " .. ");
  const int marker_x = screen.WhereX();
  const int marker_y = screen.WhereY();
  screen.SetCursorVisible(false);
  screen.Flush();

  SpinningMarker marker;
  bool pass_took_time = false;
  do {
    TuneStep step = tune.NextStep();
    pass_took_time |= step.command != TuneCommand::kNone && step.duration_cs > 0;
    PlayTuneStep(step, host.speaker, host.clock, host.termination);

    screen.GotoXY(marker_x, marker_y);
    screen.TextColor(MarkerColour(host.clock));
    screen.Write(marker.Advance());
    // Stepping back over the marker keeps it in place on a terminal that
    // follows only the stream of characters, not the cursor moves.
    screen.Write(kBackspace);
    screen.Flush();
    host.speaker.Off();

    bool waited = false;
    if (tune.at_end()) {
      if (!pass_took_time) {
        host.waiter.WaitForInput(kClockTickMs);
        waited = true;
      }
      pass_took_time = false;
    }
    // A pass that played a note never waited: the keyboard looks itself.
    if (!waited) host.keyboard.Poll();
    // The key that stops the tune is taken whole, an extended one too.
  } while (!host.keyboard.TakeKeyEvent() && !host.termination.Requested() &&
           !(terminal_gone && terminal_gone()));

  screen.TextBackground(0);
  screen.SetCursorVisible(true);
  screen.WriteLine();
  screen.Flush();
  return 0;
}

}  // namespace vel
