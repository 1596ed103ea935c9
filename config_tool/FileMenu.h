#pragma once
// The File menu's saving and leaving items.

#include "config_tool/Settings.h"

namespace vel::config_tool {

// A save that fails says so on the help line and waits for a key; the menus
// stay, so the SysOp can try again or leave without saving.
AfterItem SaveAndExit(Utility& utility);
AfterItem SaveWithoutExit(Utility& utility);
AfterItem ExitWithoutSave(Utility& utility);

// Tells the SysOp that a file was not saved, and why; waits for a key.
void ReportFailedSave(Utility& utility, std::string_view file, std::string_view problem);

}  // namespace vel::config_tool
