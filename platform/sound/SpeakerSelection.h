#pragma once
// Which speaker a program sounds through, chosen by the environment variable
// VELMORA_SOUND:
//   auto (or unset)  the first that opens: the PC speaker device, then the sound card
//   pcspkr           the PC speaker input device only
//   portaudio        the sound card (PortAudio) only
//   wav:FILE         a WAV file written at the host path FILE
//   none             silence
// When the choice cannot sound, one line added to `errors` (with its line
// end) says why and names the variable; the speaker returned is then silent.

#include <memory>
#include <string>
#include <string_view>

#include "platform/Speaker.h"

namespace vel::platform {

class Clock;
class Environment;

inline constexpr std::string_view kSoundVariable = "VELMORA_SOUND";

std::unique_ptr<Speaker> MakeSpeakerFromEnvironment(const Environment& env, const Clock& clock,
                                                    std::string& errors);

// The same choice, made when the first tone is due instead of at start-up:
// a program that never sounds never loads an audio library or opens a
// device. When the choice cannot sound, the speaker's NoSoundHandler gets the
// line (without its line end) and the run goes on silently. env and clock
// must outlive the speaker.
std::unique_ptr<Speaker> MakeSpeakerAtFirstTone(const Environment& env, const Clock& clock);

}  // namespace vel::platform
