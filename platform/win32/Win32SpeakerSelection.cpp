// MakeSpeakerFromEnvironment on Windows: the sound card through waveOut
// (auto, the default, or waveout), a WAV file, or silence. The PC speaker
// device and PortAudio are Linux's outputs.

#include <string>

#include "platform/Environment.h"
#include "platform/sound/SilentChoice.h"
#include "platform/sound/SpeakerSelection.h"
#include "platform/sound/WavSpeaker.h"
#include "platform/sound/win32/WaveOutSpeaker.h"

namespace vel::platform {

namespace {

constexpr std::string_view kWavPrefix = "wav:";

}  // namespace

std::unique_ptr<Speaker> MakeSpeakerFromEnvironment(const Environment& env, const Clock& clock,
                                                    std::ostream& errors) {
  const std::string setting = env.Get(kSoundVariable).value_or("");
  std::string why_not;
  if (setting.empty() || setting == "auto") {
    if (auto speaker = sound::WaveOutSpeaker::Open(why_not)) return speaker;
    sound::SayAboutSound(errors, "No sound output: " + why_not + ". Set " + std::string(kSoundVariable) +
                                     " to waveout, wav:FILE or none to choose one.");
    return std::make_unique<SilentSpeaker>();
  }
  if (setting == "none") return std::make_unique<SilentSpeaker>();
  if (setting == "waveout") {
    if (auto speaker = sound::WaveOutSpeaker::Open(why_not)) return speaker;
    return sound::SilentBecause(errors, setting, why_not);
  }
  if (setting.starts_with(kWavPrefix)) {
    const std::string path = setting.substr(kWavPrefix.size());
    if (path.empty()) return sound::SilentBecause(errors, setting, "no file named after \"wav:\"");
    if (auto speaker = sound::WavSpeaker::Create(path, clock, why_not)) return speaker;
    return sound::SilentBecause(errors, setting, why_not);
  }
  return sound::SilentBecause(errors, setting, "unknown output (choose auto, waveout, wav:FILE or none)");
}

}  // namespace vel::platform
