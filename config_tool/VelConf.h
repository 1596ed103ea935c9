#pragma once
// VelConf's run: loads or creates Velmora.Cfg in the current directory, shows
// the title screen (and the installation pages for a new file), and runs the
// menus until one of the File menu's exit items.

#include <functional>
#include <string>

#include "platform/Host.h"

namespace vel::config_tool {

struct VelConfEnd {
  int exit_code = 0;  // 0 in every outcome the utility reports itself
  // The last words, already written on the console once the full screen
  // ended.
  std::string closing_text;
};

// Unexpected file failures throw platform::RunTimeError; a termination
// request throws Interrupted. Neither saves anything.
VelConfEnd RunVelConf(platform::Host& host, std::function<bool()> termination_requested);

}  // namespace vel::config_tool
