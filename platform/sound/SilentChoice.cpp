#include "platform/sound/SilentChoice.h"

#include "platform/sound/SpeakerSelection.h"
#include "platform/terminal/TerminalText.h"

namespace vel::platform::sound {

// The setting and the system's reasons (a path among them) are outside text.
void SayAboutSound(std::ostream& errors, const std::string& text) {
  errors << terminal::Utf8TerminalText(text) << std::endl;
}

std::unique_ptr<Speaker> SilentBecause(std::ostream& errors, const std::string& setting,
                                       const std::string& why_not) {
  SayAboutSound(errors,
                std::string(kSoundVariable) + "=" + setting + ": " + why_not + "; playing without sound.");
  return std::make_unique<SilentSpeaker>();
}

}  // namespace vel::platform::sound
