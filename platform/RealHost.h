#pragma once
// The machine the programs run on, assembled once by main: the real clock,
// the SysOp's terminal (screen, keyboard, waiting), files from the current
// directory, the process environment, child programs, and the speaker and
// connections the caller chose.

#include <memory>
#include <optional>

#include "platform/Host.h"

namespace vel::platform {

struct RealHostOptions {
  // The caller's line is this process's stdin/stdout (a stdio door): the
  // SysOp's terminal is then /dev/tty, unless that is the caller's terminal.
  bool stdio_is_callers_line = false;
  // Ctrl-A, Ctrl-F, Ctrl-T and Ctrl-V on the SysOp's terminal stand for the
  // SysOp keys that terminals swallow (the door); off, they arrive as typed.
  bool sysop_key_stand_ins = false;
};

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

class RealHost {
 public:
  virtual ~RealHost() = default;
  virtual Host& host() = 0;
  // The size of the SysOp's terminal now; nothing when the program runs
  // without one (headless) or the terminal does not tell.
  virtual std::optional<TerminalSize> terminal_size() const = 0;
};

// speaker: null gives a silent one. connections: null gives one that opens
// no line (as a missing FOSSIL driver would answer). Installs the
// termination signal handlers.
std::unique_ptr<RealHost> MakeRealHost(std::unique_ptr<Speaker> speaker, std::unique_ptr<Connections> connections,
                                       const RealHostOptions& options = {});

}  // namespace vel::platform
