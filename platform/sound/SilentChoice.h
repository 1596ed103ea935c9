#pragma once
// What the speaker choices of every host say when the output asked for
// cannot sound: one line on the program's error output naming the variable,
// the setting shown as text that cannot act on the terminal.

#include <memory>
#include <ostream>
#include <string>

#include "platform/Speaker.h"

namespace vel::platform::sound {

void SayAboutSound(std::ostream& errors, const std::string& text);
// "VELMORA_SOUND=<setting>: <why_not>; playing without sound." and a silent speaker.
std::unique_ptr<Speaker> SilentBecause(std::ostream& errors, const std::string& setting,
                                       const std::string& why_not);

}  // namespace vel::platform::sound
