#pragma once
// The page hours grid: each half hour of each weekday switched between
// paging allowed and not, straight in the configuration in memory.

#include "config_tool/Settings.h"

namespace vel::config_tool {

AfterItem EditPageHours(Utility& utility);

}  // namespace vel::config_tool
