// Velmora: the SysOp-to-caller chat door. The BBS starts it with the drop file
// written; it serves one caller and ends with the session's exit code.

#include <memory>
#include <string>
#include <vector>

#include "door/RunDoor.h"
#include "door/startup/HandedOverLine.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/RealClock.h"
#include "platform/RealHost.h"
#include "platform/StandardDescriptors.h"
#include "platform/comm/RealConnections.h"
#include "platform/sound/SpeakerSelection.h"
#include "sysop_console/HostConsoles.h"

int main(int argc, char** argv) {
  // Before anything is opened: a closed descriptor 0 or 1 must not become
  // the signal pipe or a file and then pass for the caller's line.
  const auto standard = vel::platform::OccupyClosedStandardDescriptors();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The speaker and the connections keep these for their whole lives, so they
  // are made first and go last.
  vel::platform::RealClock sound_clock;
  vel::platform::ProcessEnvironment env;
  // Chosen at the first tone: the log and the status bar say when nothing can sound.
  auto speaker = vel::platform::MakeSpeakerAtFirstTone(env, sound_clock);
  auto connections = std::make_unique<vel::platform::comm::RealConnections>(env, standard);
  vel::platform::RealHostOptions options;
  {
    // Whether the terminal on standard input and output is the caller's is
    // decided before the host takes it for the SysOp's.
    // The termination handlers come with the host: until then a signal ends the program outright.
    const vel::platform::FileSystem files(vel::platform::CurrentDirectory(), env,
                                          vel::platform::kNoTermination);
    options.stdio_is_callers_line = vel::door::StdioIsCallersLine(args, env, files, *connections);
  }
  options.sysop_key_stand_ins = true;
  options.own_terminal_end_is_hang_up = true;
  options.consoles = vel::sysop_console::MakeHostConsoles;
  const auto real = vel::platform::MakeRealHost(std::move(speaker), std::move(connections), options);
  std::string start_up_end;
  const int code = vel::door::RunDoor(real->host(), args, &start_up_end);
  if (!start_up_end.empty()) real->TellStandardError(start_up_end);
  return code;
}
