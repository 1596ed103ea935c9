#pragma once
// The PC speaker's square wave on the sound card through waveOut, Windows'
// own audio output. A thread keeps a few short buffers queued at the
// device for the speaker's whole life; Tone and Off only hand the frequency
// to it (an atomic store), so notes join without gaps and their lengths are
// the caller's delays on its clock, give or take one buffer (about 12 ms).

#include <atomic>
#include <memory>
#include <string>

#include "platform/Speaker.h"

namespace vel::platform::sound {

class WaveOutSpeaker final : public Speaker {
 public:
  static constexpr int kSampleRateHz = 44100;

  // Nothing when no output device opens (none installed, as under a
  // headless Wine), with the reason in why_not; never waits for a device.
  static std::unique_ptr<WaveOutSpeaker> Open(std::string& why_not);
  ~WaveOutSpeaker() override;
  WaveOutSpeaker(const WaveOutSpeaker&) = delete;
  WaveOutSpeaker& operator=(const WaveOutSpeaker&) = delete;

  void Tone(int frequency_hz) override { frequency_hz_.store(frequency_hz, std::memory_order_relaxed); }
  void Off() override { frequency_hz_.store(0, std::memory_order_relaxed); }

 private:
  struct Device;

  WaveOutSpeaker();

  std::atomic<int> frequency_hz_{0};
  // Last, so that its thread stops before the frequency it reads goes.
  std::unique_ptr<Device> device_;
};

}  // namespace vel::platform::sound
