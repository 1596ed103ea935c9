#pragma once
// The quiet-user editor: the 23 names of NoPage.Cfg, each confirmed name
// saved at once.

#include "config_tool/Settings.h"

namespace vel::config_tool {

AfterItem EditQuietUsers(Utility& utility);

}  // namespace vel::config_tool
