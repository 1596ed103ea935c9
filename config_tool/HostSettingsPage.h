#pragma once
// The Other menu's "Host Settings": Velmora.ini's settings on a page of
// their own, each edited with the field editor of its kind. Every change is
// saved at once with the safe save, into the file as it is then, so the
// file's comments, keys this VelConf does not know and the order of its
// lines stay as the SysOp wrote them.

#include "config_tool/Settings.h"

namespace vel::config_tool {

AfterItem EditHostSettings(Utility& utility);

}  // namespace vel::config_tool
