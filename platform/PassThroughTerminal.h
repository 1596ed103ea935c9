#pragma once
// A terminal lent to a program that runs somewhere else and is shown here
// (the shell a door runs for its console): the program's screen put away,
// every key passed on as typed (Ctrl-C included) and the program's output
// shown as it was written, until Reclaim draws the program's screen again.

#include <string>
#include <string_view>

#include "platform/Process.h"

namespace vel::platform {

class PassThroughTerminal {
 public:
  virtual ~PassThroughTerminal() = default;
  virtual void ReleaseRaw() = 0;
  virtual void Reclaim() = 0;
  // Code page 437 text on the released terminal, with a line end.
  virtual void Announce(std::string_view text) = 0;
  // Bytes to the terminal as they are.
  virtual void WriteRaw(std::string_view bytes) = 0;
  // Where the keys are read.
  virtual int input_fd() const = 0;
  // Its size now (0 when it does not tell) and its type as TERM names it.
  virtual TerminalSize size() const = 0;
  virtual std::string term() const = 0;
};

}  // namespace vel::platform
