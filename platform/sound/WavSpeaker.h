#pragma once
// Writes the speaker's sound to a WAV file (16-bit mono PCM) instead of
// playing it. Samples are laid down against the Clock's time at each switch,
// so every note and rest is as long in the file as it was on the clock; under
// a virtual clock the file is exact to the sample.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/Speaker.h"
#include "platform/sound/SquareWave.h"

namespace vel::platform {

class Clock;

namespace sound {

class WavSpeaker final : public Speaker {
 public:
  static constexpr int kSampleRateHz = 44100;

  // Creates (or truncates) the file; nothing when it cannot be created, with
  // the reason in why_not.
  static std::unique_ptr<WavSpeaker> Create(const std::string& host_path, const Clock& clock,
                                            std::string& why_not);
  ~WavSpeaker() override;
  WavSpeaker(const WavSpeaker&) = delete;
  WavSpeaker& operator=(const WavSpeaker&) = delete;

  void Tone(int frequency_hz) override;
  void Off() override;
  // Writes the sound up to now and completes the header; the destructor does
  // the same, quietly. Throws RunTimeError when the file cannot be written.
  void Finish();

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  WavSpeaker(std::unique_ptr<std::FILE, FileCloser> file, std::string host_path, const Clock& clock);
  // Lays down the current tone up to the clock's present time.
  void CatchUp();
  void WriteHeader();
  void Fail();

  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string host_path_;
  const Clock& clock_;
  std::int64_t start_ms_;
  std::uint64_t samples_written_ = 0;
  SquareWave wave_{kSampleRateHz, 0.25f};
};

}  // namespace sound
}  // namespace vel::platform
