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
#include <functional>
#include <vector>

#include "platform/PseudoTerminalChild.h"
#include "platform/Termination.h"
#include "platform/console/ConsoleProtocol.h"

namespace vel::platform::console {

class ShellRelay {
 public:
  // Output waiting for the console beyond which the program is not read.
  static constexpr std::size_t kMaxUnsentOutput = 64 * 1024;

  // console_fd: the console's non-blocking socket; reader: what it sent so
  // far; unsent: bytes owed to it, sent first and given back at the end.
  // The door's other consoles, still served while the program runs (a
  // listing, a console attaching, one that sends): what to wait on, and what
  // to do when any of it is ready.
  struct Others {
    std::function<std::vector<int>()> handles;
    std::function<void()> serve;
  };

  // terminal: the console's terminal, kept up to date while the program runs.
  ShellRelay(int console_fd, FrameReader& reader, std::vector<std::uint8_t>& unsent, TerminalInfo& terminal,
             PseudoTerminalChild& child, const Termination& termination, Others others)
      : console_fd_(console_fd),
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

  int console_fd_;
  FrameReader& reader_;
  std::vector<std::uint8_t>& unsent_;
  TerminalInfo& terminal_;
  PseudoTerminalChild& child_;
  const Termination& termination_;
  Others others_;
  std::vector<std::uint8_t> typed_;
  bool program_closed_ = false;
};

}  // namespace vel::platform::console
