/*
 * Turns the sound variable into an opened speaker, trying outputs in a fixed order and taking the
 * first that opens. Each path ends in a speaker, never nullptr: where an output fails, the reason
 * it gave goes into one line in `errors` and a SilentSpeaker is returned.
 */
#include "platform/sound/SpeakerSelection.h"

#include <string>

#include "platform/Environment.h"
#include "platform/sound/PcSpeakerDevice.h"
#include "platform/sound/PortAudioSpeaker.h"
#include "platform/sound/SharedChoices.h"

namespace vel::platform {

std::unique_ptr<Speaker> MakeSpeakerFromEnvironment(const Environment& env, const Clock& clock,
                                                    std::string& errors) {
  std::string setting = env.Get(kSoundVariable).value_or("");
  std::string why_not;
  if (setting.empty() || setting == "auto") {
    // Kept apart from why_not so that the line can give both reasons when neither device opens;
    // when the second opens, the first reason is dropped unsaid.
    std::string why_no_speaker;
    if (auto speaker = sound::PcSpeakerDevice::Open(why_no_speaker)) return speaker;
    if (auto speaker = sound::PortAudioSpeaker::Open(why_not)) return speaker;
    sound::SayAboutSound(errors, "No sound output: " + why_no_speaker + ", " + why_not + ". Set " +
                                     std::string(kSoundVariable) +
                                     " to pcspkr, portaudio, wav:FILE or none to choose one.");
    return std::make_unique<SilentSpeaker>();
  }
  // nullptr here means the setting is neither "none" nor "wav:", so the device names below are
  // compared next.
  if (auto speaker = sound::ChooseFileOrSilence(setting, clock, errors)) return speaker;
  if (setting == "pcspkr") {
    if (auto speaker = sound::PcSpeakerDevice::Open(why_not)) return speaker;
    return sound::SilentBecause(errors, setting, why_not);
  }
  if (setting == "portaudio") {
    if (auto speaker = sound::PortAudioSpeaker::Open(why_not)) return speaker;
    return sound::SilentBecause(errors, setting, why_not);
  }
  return sound::SilentBecause(errors, setting,
                              "unknown output (choose auto, pcspkr, portaudio, wav:FILE or none)");
}

}  // namespace vel::platform
