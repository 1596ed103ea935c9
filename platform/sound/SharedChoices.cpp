/*
 * Settles the sound settings that mean the same on every host and words the complaint when one
 * fails. ChooseFileOrSilence answers with a speaker, or with nullptr so that the caller tries its
 * own outputs; failures pass through SilentBecause, which reports by SayAboutSound and still
 * returns a speaker.
 */
#include "platform/sound/SharedChoices.h"

#include <string_view>

#include "platform/sound/SpeakerSelection.h"
#include "platform/sound/WavSpeaker.h"
#include "platform/terminal/TerminalText.h"

namespace vel::platform::sound {

namespace {

constexpr std::string_view kWavPrefix = "wav:";

}  // namespace

// The setting and the system's reasons (a path among them) are outside text.
void SayAboutSound(std::string& errors, const std::string& text) {
  // The line end is added after the conversion, so it reaches `errors` as written here.
  errors += terminal::Utf8TerminalText(text) + "\n";
}

std::unique_ptr<Speaker> SilentBecause(std::string& errors, const std::string& setting,
                                       const std::string& why_not) {
  SayAboutSound(errors,
                std::string(kSoundVariable) + "=" + setting + ": " + why_not + "; playing without sound.");
  return std::make_unique<SilentSpeaker>();
}

std::unique_ptr<Speaker> ChooseFileOrSilence(const std::string& setting, const Clock& clock,
                                             std::string& errors) {
  if (setting == "none") return std::make_unique<SilentSpeaker>();
  // Nothing has been added to `errors` at this point, so the caller can go on with other names.
  if (!setting.starts_with(kWavPrefix)) return nullptr;
  const std::string path = setting.substr(kWavPrefix.size());
  if (path.empty()) return SilentBecause(errors, setting, "no file named after \"wav:\"");
  std::string why_not;
  if (auto speaker = WavSpeaker::Create(path, clock, why_not)) return speaker;
  return SilentBecause(errors, setting, why_not);
}

}  // namespace vel::platform::sound
