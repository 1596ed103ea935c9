#include "platform/sound/SpeakerSelection.h"

#include <string>

#include "platform/Environment.h"
#include "platform/sound/PcSpeakerDevice.h"
#include "platform/sound/PortAudioSpeaker.h"
#include "platform/sound/SilentChoice.h"
#include "platform/sound/WavSpeaker.h"

namespace vel::platform {

namespace {

constexpr std::string_view kWavPrefix = "wav:";

}  // namespace

std::unique_ptr<Speaker> MakeSpeakerFromEnvironment(const Environment& env, const Clock& clock,
                                                    std::ostream& errors) {
  std::string setting = env.Get(kSoundVariable).value_or("");
  std::string why_not;
  if (setting.empty() || setting == "auto") {
    std::string why_no_speaker;
    if (auto speaker = sound::PcSpeakerDevice::Open(why_no_speaker)) return speaker;
    if (auto speaker = sound::PortAudioSpeaker::Open(why_not)) return speaker;
    sound::SayAboutSound(errors, "No sound output: " + why_no_speaker + ", " + why_not + ". Set " +
                                     std::string(kSoundVariable) +
                                     " to pcspkr, portaudio, wav:FILE or none to choose one.");
    return std::make_unique<SilentSpeaker>();
  }
  if (setting == "none") return std::make_unique<SilentSpeaker>();
  if (setting == "pcspkr") {
    if (auto speaker = sound::PcSpeakerDevice::Open(why_not)) return speaker;
    return sound::SilentBecause(errors, setting, why_not);
  }
  if (setting == "portaudio") {
    if (auto speaker = sound::PortAudioSpeaker::Open(why_not)) return speaker;
    return sound::SilentBecause(errors, setting, why_not);
  }
  if (setting.starts_with(kWavPrefix)) {
    std::string path = setting.substr(kWavPrefix.size());
    if (path.empty()) return sound::SilentBecause(errors, setting, "no file named after \"wav:\"");
    if (auto speaker = sound::WavSpeaker::Create(path, clock, why_not)) return speaker;
    return sound::SilentBecause(errors, setting, why_not);
  }
  return sound::SilentBecause(errors, setting,
                              "unknown output (choose auto, pcspkr, portaudio, wav:FILE or none)");
}

}  // namespace vel::platform
