/*
 * Starts and ends tune lines against a stored end time, so the caller's own loop does the waiting.
 * Start sets that time, Advance compares it with the time it is given, and both end a line through
 * Stop.
 */
#include "common/TuneStepper.h"

namespace vel {
namespace {

constexpr int kHundredthsPerTick = 5;
constexpr std::int64_t kMsPerHundredth = 10;

}  // namespace

std::int64_t TuneStepper::DurationMs(const TuneStep& step, TuneTiming timing, const platform::Clock& clock) {
  if (step.command == TuneCommand::kNone) return 0;
  switch (timing) {
    case TuneTiming::kDelay:
      return kMsPerHundredth * step.duration_cs;
    case TuneTiming::kDosTicks:
      // Whole division: 12 hundredths wait for 2 changes, 4 for none.
      return clock.MsUntilDosTickChanges(step.duration_cs / kHundredthsPerTick);
  }
  return 0;
}

void TuneStepper::Start(const TuneStep& step, bool sound_on) {
  if (playing()) Stop();
  const std::int64_t now_ms = clock_.MonotonicMs();
  tone_ = step.command == TuneCommand::kTone;
  if (tone_ && sound_on) speaker_.Tone(step.frequency_hz);
  // A line of no length still counts as playing until Advance or Stop clears it.
  end_ms_ = now_ms + DurationMs(step, timing_, clock_);
}

bool TuneStepper::Advance(std::int64_t now_ms) {
  if (!end_ms_ || now_ms < *end_ms_) return false;
  Stop();
  return true;
}

void TuneStepper::Stop() {
  // The speaker is off between lines whether or not this one sounded.
  if (tone_) speaker_.Off();
  tone_ = false;
  end_ms_.reset();
}

}  // namespace vel
