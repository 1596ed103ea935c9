// velmora-console: the SysOp's console of a running door, from any terminal.

#include <iostream>
#include <string>
#include <vector>

#include "console/ConsoleViewer.h"
#include "platform/Environment.h"
#include "platform/RealClock.h"
#include "platform/RealHost.h"
#include "platform/sound/SpeakerSelection.h"
#include "platform/terminal/TerminalText.h"

int main(int argc, char** argv) {
  vel::platform::RealClock sound_clock;
  vel::platform::ProcessEnvironment env;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string message;
  int code = 0;
  {
    // Chosen at the first tone: a console that never hears a page loads no audio library.
    auto speaker = vel::platform::MakeSpeakerAtFirstTone(env, sound_clock);
    // The SysOp's keys reach the door as its own terminal would give them,
    // second bindings and all; a shell run for this console reads the
    // terminal's bytes as typed, past these.
    vel::platform::RealHostOptions options;
    options.sysop_key_stand_ins = true;
    const auto real = vel::platform::MakeRealHost(std::move(speaker), nullptr, options);
    code = vel::console::RunConsole(real->host(), real->own_pass_through(), args, message);
  }
  // After the terminal is back to its own state; a path or a setting named
  // in the message cannot act on the terminal.
  std::cout << vel::platform::terminal::Utf8TerminalLines(message);
  return code;
}
