#pragma once
// What the speaker choices of every host do alike: the outputs that need no
// sound hardware ("none" and "wav:FILE"), and the one line on the program's
// error output (added to `errors`, a line end after it), naming the variable, when the output asked for
// cannot sound (the setting shown as text that cannot act on the terminal).

#include <memory>
#include <string>

#include "platform/Speaker.h"

namespace vel::platform {
class Clock;
}  // namespace vel::platform

namespace vel::platform::sound {

void SayAboutSound(std::string& errors, const std::string& text);
// "VELMORA_SOUND=<setting>: <why_not>; playing without sound." and a silent speaker.
std::unique_ptr<Speaker> SilentBecause(std::string& errors, const std::string& setting,
                                       const std::string& why_not);
// "none" (silence) or "wav:FILE" (the WAV file at the host path FILE, or
// silence and the line saying why not); nullptr for any other setting, which
// is the host's own to choose.
std::unique_ptr<Speaker> ChooseFileOrSilence(const std::string& setting, const Clock& clock,
                                             std::string& errors);

}  // namespace vel::platform::sound
