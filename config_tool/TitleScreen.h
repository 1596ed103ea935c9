#pragma once
// The title screen (the backdrop of every menu), the two installation pages
// of a new configuration and the program information box.

#include "config_tool/Settings.h"
#include "config_tool/Utility.h"

namespace vel::config_tool {

// Rows 1 to 3 and 24, the logo and the program line; `installation` shows
// the installation pages over it first, with the text for a RemoteAccess
// installation that was read or the general one.
struct TitleScreenOptions {
  bool installation = false;
  bool remote_access_detected = false;
};
void DrawTitleScreen(Utility& utility, const TitleScreenOptions& options);

AfterItem ShowProgramInfo(Utility& utility);

}  // namespace vel::config_tool
