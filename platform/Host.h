#pragma once
// Everything a program needs from the machine, passed in by main (real host)
// or by a test (TestHost). Library code reaches the outside world only here.

#include "platform/Clock.h"
#include "platform/CommPort.h"
#include "platform/ConsoleService.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Keyboard.h"
#include "platform/Process.h"
#include "platform/ProgramLauncher.h"
#include "platform/Screen.h"
#include "platform/Speaker.h"
#include "platform/Termination.h"
#include "platform/Waiter.h"

namespace vel::platform {

struct Host {
  Clock& clock;
  Waiter& waiter;
  Screen& screen;
  Keyboard& keyboard;
  Speaker& speaker;
  FileSystem& files;
  const Environment& env;
  Connections& connections;
  ProcessRunner& processes;
  const Termination& termination;
  // Programs started without waiting for them (the page notification).
  ProgramLauncher& launcher;
  ConsoleService& consoles;
};

}  // namespace vel::platform
