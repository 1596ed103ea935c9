#pragma once
// The items of the Other menu that are more than one field or a number, and
// the Colours menu's return to the installation colours.

#include "config_tool/Settings.h"

namespace vel::config_tool {

AfterItem ChooseMessageAttribute(Utility& utility);
AfterItem ChooseChatBorder(Utility& utility);
// One of the BBS types of common/BbsType.h: RemoteAccess v2.0x, DORINFO1.DEF,
// DOOR.SYS or DOOR32.SYS.
AfterItem ChooseBbsType(Utility& utility);
AfterItem EditNameBrackets(Utility& utility);
AfterItem EditClockLocation(Utility& utility);
AfterItem EditTimerLocation(Utility& utility);
AfterItem UseDefaultColours(Utility& utility);

}  // namespace vel::config_tool
