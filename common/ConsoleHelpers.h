#pragma once
// Small helpers on the local console, shared by all four programs.

#include <cstdint>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Screen.h"
#include "platform/Speaker.h"

namespace vel {

struct ConfigRecord;

// true: attribute bit 7 blinks; false: it selects bright backgrounds. The
// programs run their screens with bright backgrounds and switch blinking back
// on before they end.
void SetBlink(platform::Screen& screen, bool on);

// Writes text at the cursor, colouring each classed character with its
// class's fixed colour; the colour is set only where the class differs from
// that of the previous classed character of this text. The background is
// kept. Callers add their own line ends.
void WriteClassColoured(platform::Screen& screen, std::string_view text);

// One line of a program's messages: the text class-coloured, then the line end.
void SayLine(platform::Screen& screen, std::string_view text);

// The short bleep: five 5 ms tones from 4000 to 5000 Hz, then silence; not
// sounded when the configuration disables it.
void Bleep(platform::Speaker& speaker, platform::Clock& clock, const ConfigRecord& config);

}  // namespace vel
