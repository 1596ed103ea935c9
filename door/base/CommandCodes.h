#pragma once
// The "*" codes of configured paths and command lines.

#include <string>
#include <string_view>

namespace vel::door {

struct DoorContext;

struct CommandCodeValues {
  std::string comspec;  // value of COMSPEC
  int nodeNumber = 1;
  std::string speedText;
  int commPort = 0;
  int minutesLeft = 0;
  // *H: the descriptor of the caller's line as a program run for the caller
  // gets it; empty elsewhere.
  std::string lineHandle;
};

// Replaces the codes in table order (a value is never searched again for the
// code that produced it) and removes trailing blanks.
std::string ExpandCommandCodes(std::string_view text, const CommandCodeValues& values);
std::string ExpandCommandCodes(std::string_view text, const DoorContext& door);

}  // namespace vel::door
