#pragma once
// VelPlay, the page-tune player: plays one tune file over and over with a
// spinning marker until the SysOp presses a key.

#include <functional>
#include <span>
#include <string>

#include "common/PageTune.h"
#include "platform/Host.h"

namespace vel {

// Plays one step as the player does, through the tune stepper
// (common/TuneStepper.h) on its plain delay, sleeping until the step ends: a
// TONE sounds for 10 x d ms, a WAIT is as long a silence, other lines take no
// time. A frequency of 0 is a rest. A termination request
// (platform/Signals.h) cuts the step short.
void PlayTuneStep(const TuneStep& step, platform::Speaker& speaker, platform::Clock& clock,
                  const platform::Termination& termination);

// The whole program; args are the command-line arguments after the program
// name. before_playing runs once a tune is about to play, never for the
// usage text (the program's notes on its sound output belong to a run that
// sounds). terminal_gone says whether the SysOp's terminal has closed (its
// input ended or failed, with no hang-up signal reaching the player): no key
// can come from it again, so the player ends there as on a key. Returns the
// exit code.
int RunVelPlay(platform::Host& host, std::span<const std::string> args,
               const std::function<void()>& before_playing = {},
               const std::function<bool()>& terminal_gone = {});

}  // namespace vel
