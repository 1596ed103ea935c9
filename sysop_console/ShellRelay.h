#pragma once
// A program on a pseudo-terminal of its own, shown on one console: what the
// program writes goes to that console as ShellOutput, what the console types
// (ShellInput) goes to the program, and a change of the console's terminal
// size reaches the program as one of its terminal's. The door waits here, as
// it waits for a program on the SysOp's own terminal, and its other consoles
// are still served meanwhile.
//
// A console that is slow to read holds the program back (its output is not
// read on while much is unsent), never the other way round; a console that
// goes, detaches or sends nonsense hangs the program's terminal up.

#include <cstdint>
#include <vector>

#include "platform/PseudoTerminalChild.h"
#include "platform/ServedMeanwhile.h"
#include "platform/Termination.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "sysop_console/Backlog.h"
#include "sysop_console/ConsoleProtocol.h"

namespace vel::sysop_console {

class ShellRelay {
 public:
  // Output waiting for the console beyond which the program is not read.
  static constexpr std::size_t kMaxUnsentOutput = 64 * 1024;

  // console: the console's connection; reader: what it sent so
  // far; unsent: bytes owed to it, sent first and given back at the end.
  // The door's other consoles, still served while the program runs (a
  // listing, a console attaching, one that sends, one that says nothing and
  // is closed when its time is up): the relay's one wait watches their
  // handles with its own and ends by the time something of theirs is due.
  using Others = platform::ServedMeanwhile;

  // terminal: the console's terminal, kept up to date while the program runs.
  // What the console sends while the program runs, and what it means.
  enum class Effect {
    kTyped,    // ShellInput: bytes for the program
    kResized,  // Terminal: the program's terminal takes the new size
    kIgnored,  // keys meant for the door's screen, sent before the console heard of the program
    kHangUp,   // Detach, or a frame only a door sends: the console ends
  };
  static Effect Consider(const Frame& frame);

  ShellRelay(platform::console_socket::ConsoleLink& console, FrameReader& reader, Backlog& unsent,
             TerminalInfo& terminal, platform::PseudoTerminalChild& child,
             const platform::Termination& termination, Others others)
      : console_(console),
        reader_(reader),
        unsent_(unsent),
        terminal_(terminal),
        child_(child),
        termination_(termination),
        others_(std::move(others)) {}

  struct Outcome {
    bool console_gone = false;  // the console went away or detached
  };
  // Until the program ends (its output all sent on), the console goes or the
  // door is asked to end. The program has ended when this returns.
  Outcome Run();

 private:
  void ReadProgram();
  bool ReadConsole();
  bool Handle(const Frame& frame);
  bool SendUnsent();
  void WriteToProgram();

  platform::console_socket::ConsoleLink& console_;
  FrameReader& reader_;
  Backlog& unsent_;
  TerminalInfo& terminal_;
  platform::PseudoTerminalChild& child_;
  const platform::Termination& termination_;
  Others others_;
  std::vector<std::uint8_t> typed_;
  bool program_closed_ = false;
};

}  // namespace vel::sysop_console
