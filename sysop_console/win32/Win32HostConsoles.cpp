// The door's consoles on Windows, until its endpoint serves the node's named
// pipe: none, so a Windows door runs without attachable consoles.

#include "platform/ConsoleService.h"
#include "sysop_console/HostConsoles.h"

namespace vel::sysop_console {

std::unique_ptr<platform::ConsoleService> MakeHostConsoles(platform::Screen&, platform::MergedKeyboard&,
                                                           const platform::Clock&, const platform::Termination&) {
  return std::make_unique<platform::NoConsoles>();
}

}  // namespace vel::sysop_console
