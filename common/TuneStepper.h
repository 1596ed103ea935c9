#pragma once
// Plays page tunes one step at a time without ever blocking, in the manner
// of the terminal's key decoder: Start begins a line at the present time,
// Advance is told the time and ends the line once it is due, and deadline_ms
// names the moment by which Advance must hear the time again. The door's
// page loop and VelPlay both play through it, each waiting in its own loop
// (with its keys, caller and countdown) for the deadline.
//
// A TONE switches the speaker on at its frequency when the line starts and
// off when it ends; a WAIT is as long a silence; other lines end at once.

#include <cstdint>
#include <optional>

#include "common/PageTune.h"
#include "platform/Clock.h"
#include "platform/Speaker.h"

namespace vel {

// How a line's duration d (hundredths of a second) is measured.
enum class TuneTiming {
  // 10 x d milliseconds (VelPlay's plain delay).
  kDelay,
  // d div 5 changes of the DOS time-of-day reading, one per PC clock tick of
  // about 55 ms, as the door counts them: WAIT 100 lasts 20 ticks, a little
  // over a second, and a duration below 5 takes no time.
  kDosTicks,
};

class TuneStepper {
 public:
  TuneStepper(platform::Speaker& speaker, const platform::Clock& clock, TuneTiming timing)
      : speaker_(speaker), clock_(clock), timing_(timing) {}

  // Starts a line at the clock's present time. sound_on false keeps a TONE
  // silent (its length stays). A line still playing is ended first.
  void Start(const TuneStep& step, bool sound_on = true);
  // Ends the line once its end has come (a TONE's speaker goes off); true
  // when the line finished with this call.
  bool Advance(std::int64_t now_ms);
  // When the playing line ends; nothing while no line plays.
  std::optional<std::int64_t> deadline_ms() const { return end_ms_; }
  bool playing() const { return end_ms_.has_value(); }
  // Ends the playing line now (the program is asked to stop).
  void Stop();

  // How long a line lasts on the given timing, in milliseconds from now.
  static std::int64_t DurationMs(const TuneStep& step, TuneTiming timing, const platform::Clock& clock);

 private:
  platform::Speaker& speaker_;
  const platform::Clock& clock_;
  TuneTiming timing_;
  std::optional<std::int64_t> end_ms_;
  bool tone_ = false;
};

}  // namespace vel
