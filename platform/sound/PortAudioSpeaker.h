#pragma once
// The PC speaker's square wave played on the sound card through PortAudio.
// One output stream runs for the speaker's whole life; Tone and Off only hand
// the frequency to the audio callback (an atomic store, no lock), so notes
// join without gaps and their lengths are the caller's delays on its clock,
// give or take one audio buffer.

#include <atomic>
#include <memory>
#include <string>

#include "platform/Speaker.h"
#include "platform/sound/SquareWave.h"

namespace vel::platform::sound {

class PortAudioSpeaker final : public Speaker {
 public:
  // Nothing when no output device opens, with the reason in why_not. Fails
  // fast and without the audio libraries' own messages on a machine without sound.
  // PortAudio is loaded here, so a program that never asks for the sound card
  // never has it (nor ALSA and JACK) in its memory.
  static std::unique_ptr<PortAudioSpeaker> Open(std::string& why_not);
  ~PortAudioSpeaker() override;
  PortAudioSpeaker(const PortAudioSpeaker&) = delete;
  PortAudioSpeaker& operator=(const PortAudioSpeaker&) = delete;

  void Tone(int frequency_hz) override { frequency_hz_.store(frequency_hz, std::memory_order_relaxed); }
  void Off() override { frequency_hz_.store(0, std::memory_order_relaxed); }

 private:
  struct Stream;

  explicit PortAudioSpeaker(int sample_rate_hz);
  // Fills one buffer of the stream; runs on the audio thread.
  void Render(float* out, unsigned long frames);

  std::atomic<int> frequency_hz_{0};
  SquareWave wave_;  // touched only by the audio thread once the stream runs
  // Last, so that the stream stops before the state its callback reads goes.
  std::unique_ptr<Stream> stream_;
};

}  // namespace vel::platform::sound
