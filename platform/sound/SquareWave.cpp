#include "platform/sound/SquareWave.h"

namespace vel::platform::sound {

void SquareWave::SetFrequency(int frequency_hz) {
  if (frequency_hz == frequency_hz_) return;
  frequency_hz_ = frequency_hz;
  // Above half the sample rate a square wave folds into noise; stay quiet instead.
  if (frequency_hz <= 0 || static_cast<std::int64_t>(frequency_hz) * 2 > sample_rate_hz_) {
    step_ = 0;
    phase_ = 0;
    return;
  }
  // A note after silence starts at the top of its wave, as the speaker cone does.
  if (step_ == 0) phase_ = 0;
  step_ = static_cast<std::uint32_t>((static_cast<std::uint64_t>(frequency_hz) << 32) / sample_rate_hz_);
}

}  // namespace vel::platform::sound
