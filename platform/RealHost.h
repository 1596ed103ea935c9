#pragma once
// The machine the programs run on, assembled once by main: the real clock,
// the SysOp's terminals (screen, keyboard, waiting), files from the current
// directory, the process environment, child programs, the termination
// signals, and the speaker and connections the caller chose.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/Host.h"

namespace vel::platform {

class MergedKeyboard;
class PassThroughTerminal;

namespace terminal {
class TerminalDevice;
}

struct RealHostOptions {
  // The caller's line is this process's stdin/stdout (a stdio door): the
  // SysOp's terminal is then /dev/tty, unless that is the caller's terminal.
  bool stdio_is_callers_line = false;
  // Ctrl-A, Ctrl-F, Ctrl-T and Ctrl-V on the SysOp's terminal stand for the
  // SysOp keys that terminals swallow (the door); off, they arrive as typed.
  bool sysop_key_stand_ins = false;
  // The program's own terminal closing ends the run as its hang-up signal
  // does (the door: the termination is requested), also where the signal
  // went to another process of the session; off, the program asks
  // own_terminal_gone() itself.
  bool own_terminal_end_is_hang_up = false;
  // The door's attachable consoles, made on the host's screen, keyboard,
  // clock and termination (the door passes sysop_console's); none without.
  std::function<std::unique_ptr<ConsoleService>(Screen&, MergedKeyboard&, const Clock&, const Termination&)>
      consoles;
};

class RealHost {
 public:
  using TerminalId = int;

  virtual ~RealHost() = default;
  virtual Host& host() = 0;
  // The size of the SysOp's terminal now; nothing when the program runs
  // without one (headless) or the terminal does not tell.
  virtual std::optional<TerminalSize> terminal_size() const = 0;

  // A terminal handed over while the program runs (an attached console): the
  // screen is drawn there with the same renderer as on the program's own
  // terminal and its keys are the SysOp's, until DetachTerminal.
  virtual TerminalId AttachTerminal(std::unique_ptr<terminal::TerminalDevice> device) = 0;
  virtual void DetachTerminal(TerminalId id) = 0;
  // No SysOp's terminal at all: nothing shows the screen and no key comes.
  virtual bool headless() const = 0;
  // The program's own terminal has closed (its input ended, or it hung up
  // without a signal reaching this process): no key comes from it again.
  virtual bool own_terminal_gone() const = 0;
  // The program's own terminal as a program elsewhere may be shown on it
  // (velmora-console passes the door's shell through it); null without one.
  virtual PassThroughTerminal* own_pass_through() = 0;
  // A message for the SysOp on standard error too (a start-up that ends),
  // unless standard error is where the console text went already (the
  // SysOp's terminal, or the file standard output is) or the caller's line
  // (a socket, or standard output in a stdio door).
  virtual void TellStandardError(std::string_view text) = 0;
};

// speaker: null gives a silent one. connections: null gives one that opens
// no line (as a missing FOSSIL driver would answer). Installs the
// termination signal handlers.
std::unique_ptr<RealHost> MakeRealHost(std::unique_ptr<Speaker> speaker,
                                       std::unique_ptr<Connections> connections,
                                       const RealHostOptions& options = {});

}  // namespace vel::platform
