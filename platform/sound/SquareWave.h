#pragma once
// The PC speaker's sound as samples: a square wave whose frequency may change
// between any two samples without a jump in phase, so that notes join
// without a gap or a click of their own. 0 Hz (or anything the sample rate
// cannot carry) is silence.

#include <cstdint>

namespace vel::platform::sound {

class SquareWave {
 public:
  explicit SquareWave(int sample_rate_hz, float amplitude)
      : sample_rate_hz_(sample_rate_hz), amplitude_(amplitude) {}

  void SetFrequency(int frequency_hz);
  int frequency_hz() const { return frequency_hz_; }
  // The next sample, in -amplitude .. +amplitude.
  float Next() {
    if (step_ == 0) return 0.0f;
    float sample = (phase_ & 0x80000000u) ? -amplitude_ : amplitude_;
    phase_ += step_;
    return sample;
  }

 private:
  int sample_rate_hz_;
  float amplitude_;
  int frequency_hz_ = 0;
  std::uint32_t phase_ = 0;  // one full period = 2^32
  std::uint32_t step_ = 0;
};

}  // namespace vel::platform::sound
