// VelPlay: plays the page tune named on the command line until a key is pressed.

#include <iostream>
#include <string>
#include <vector>

#include "common/RunTimeErrorReport.h"
#include "platform/Environment.h"
#include "platform/RealClock.h"
#include "platform/RealHost.h"
#include "platform/RunTimeError.h"
#include "platform/StandardDescriptors.h"
#include "platform/sound/SpeakerSelection.h"
#include "player/VelPlay.h"

int main(int argc, char** argv) {
  // Before anything is opened: a closed standard descriptor must not become
  // a file that console text is then written into.
  vel::platform::OccupyClosedStandardDescriptors();
  // The speaker keeps a clock of its own for its whole life, so it is made first and goes last.
  vel::platform::RealClock sound_clock;
  vel::platform::ProcessEnvironment env;
  // What the choice of output has to say waits for a tune to play: the
  // usage text plays nothing.
  std::string sound_notes;
  auto speaker = vel::platform::MakeSpeakerFromEnvironment(env, sound_clock, sound_notes);
  const auto real = vel::platform::MakeRealHost(std::move(speaker), nullptr);
  vel::platform::Host& host = real->host();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    return vel::RunVelPlay(
        host, args, [&sound_notes] { std::cerr << sound_notes << std::flush; },
        [&real] { return real->own_terminal_gone(); });
  } catch (const vel::platform::RunTimeError& error) {
    host.speaker.Off();
    host.screen.SetCursorVisible(true);
    return vel::ReportRunTimeError(host.screen, error);
  }
}
