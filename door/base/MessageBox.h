#pragma once
// The small box on the local screen that tells the SysOp why the call ends:
// a dark shadow, then a 26 x 3 box with the product's title line. The caller
// sees nothing of it.

#include <string_view>

namespace vel::door {

struct DoorContext;

// Line 2 in white on light blue, line 3 in black on white.
void ShowMessageBox(DoorContext& door, std::string_view line2, std::string_view line3);

// The shadow, the cleared box and its title line; the two lines below are
// left to the caller of this.
void DrawMessageBoxFrame(DoorContext& door);

// Where the box's lines start, and their colours.
inline constexpr int kMessageBoxLeft = 27;
inline constexpr int kMessageBoxTop = 12;
// Black on the bright white (the screen runs bright backgrounds) that every
// box of the door is cleared to: this one, the help window, the user
// editor's prompts and the text viewer's name box.
inline constexpr unsigned char kBoxWhiteAttr = 0xF0;
inline constexpr unsigned char kMessageBoxTextAttr = kBoxWhiteAttr;

}  // namespace vel::door
