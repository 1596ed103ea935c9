// MakeSpeakerFromEnvironment on Windows: the sound card through waveOut
// (auto, the default, or waveout), a WAV file, or silence. The PC speaker
// device and PortAudio are Linux's outputs.

#include <string>

#include "platform/Environment.h"
#include "platform/sound/SharedChoices.h"
#include "platform/sound/SpeakerSelection.h"
#include "platform/sound/win32/WaveOutSpeaker.h"

namespace vel::platform {

std::unique_ptr<Speaker> MakeSpeakerFromEnvironment(const Environment& env, const Clock& clock,
                                                    std::string& errors) {
  const std::string setting = env.Get(kSoundVariable).value_or("");
  std::string why_not;
  if (setting.empty() || setting == "auto") {
    if (auto speaker = sound::WaveOutSpeaker::Open(why_not)) return speaker;
    sound::SayAboutSound(errors, "No sound output: " + why_not + ". Set " + std::string(kSoundVariable) +
                                     " to waveout, wav:FILE or none to choose one.");
    return std::make_unique<SilentSpeaker>();
  }
  if (auto speaker = sound::ChooseFileOrSilence(setting, clock, errors)) return speaker;
  if (setting == "waveout") {
    if (auto speaker = sound::WaveOutSpeaker::Open(why_not)) return speaker;
    return sound::SilentBecause(errors, setting, why_not);
  }
  return sound::SilentBecause(errors, setting, "unknown output (choose auto, waveout, wav:FILE or none)");
}

}  // namespace vel::platform
