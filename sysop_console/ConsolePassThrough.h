#pragma once
// The console's side of a program the door runs for it (ALT-J's shell on a
// door without a terminal of its own): the door's screen is put away, the
// console's terminal is passed through raw, what the program writes is shown
// as written and every key typed goes to it, until the door says the
// program has ended. Ctrl-] d still detaches (the door then hangs the
// program's terminal up and goes on).

#include <functional>
#include <string_view>

#include "platform/PassThroughTerminal.h"
#include "platform/Termination.h"
#include "sysop_console/ConsoleClient.h"
#include "sysop_console/ConsolePrefix.h"

namespace vel::sysop_console {

class ConsolePassThrough {
 public:
  ConsolePassThrough(platform::PassThroughTerminal& terminal, ConsoleClient& door,
                     const platform::Termination& termination)
      : terminal_(terminal), door_(door), termination_(termination) {}

  // Sends the terminal's type and size when the size is not the one last
  // sent (the door gives a program it runs for this console that size).
  void TellSize();

  enum class End { kProgramEnded, kDetached, kDoorGone };
  // announcement: code page 437 text shown before the program's output.
  // Frames other than the program's go to other_frame (the door's screen
  // is kept up to date behind the program).
  End Run(std::string_view announcement, const std::function<void(const Frame&)>& other_frame);

 private:
  platform::PassThroughTerminal& terminal_;
  ConsoleClient& door_;
  const platform::Termination& termination_;
  ConsolePrefix prefix_;
  platform::TerminalSize told_{};
};

}  // namespace vel::sysop_console
