#pragma once
// The macro editor (five pages of 23 entries, each confirmed entry saved at
// once) and the sorter of Macro.Cfg.

#include "config_tool/Settings.h"

namespace vel::config_tool {

AfterItem EditMacros(Utility& utility);
// Does nothing when there is no Macro.Cfg.
AfterItem SortMacros(Utility& utility);

}  // namespace vel::config_tool
