// MakeSpeakerFromEnvironment on Windows: the WAV file or silence; the PC
// speaker and the sound card have no Windows output yet.

#include <string>

#include "platform/Environment.h"
#include "platform/sound/SpeakerSelection.h"
#include "platform/sound/WavSpeaker.h"
#include "platform/terminal/TerminalText.h"

namespace vel::platform {

namespace {

constexpr std::string_view kWavPrefix = "wav:";

}  // namespace

std::unique_ptr<Speaker> MakeSpeakerFromEnvironment(const Environment& env, const Clock& clock, std::ostream& errors) {
  const std::string setting = env.Get(kSoundVariable).value_or("");
  if (setting == "none") return std::make_unique<SilentSpeaker>();
  std::string why_not = "no sound output on Windows yet (choose wav:FILE or none)";
  if (setting.starts_with(kWavPrefix)) {
    const std::string path = setting.substr(kWavPrefix.size());
    if (path.empty()) {
      why_not = "no file named after \"wav:\"";
    } else if (auto speaker = sound::WavSpeaker::Create(path, clock, why_not)) {
      return speaker;
    }
  }
  errors << terminal::Utf8TerminalText(std::string(kSoundVariable) + "=" + setting + ": " + why_not +
                                       "; playing without sound.")
         << std::endl;
  return std::make_unique<SilentSpeaker>();
}

}  // namespace vel::platform
