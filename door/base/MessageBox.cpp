/*
 * Paints straight onto the host's screen and not through door.io, so nothing here goes out on the
 * caller's line. ShowMessageBox first has DrawMessageBoxFrame lay the shadow, the blank box and
 * the title, then writes its two lines into the rows the frame left blank.
 */
#include "door/base/MessageBox.h"

#include <string>

#include "door/base/DoorContext.h"

namespace vel::door {
namespace {

constexpr int kWidth = 26;
constexpr int kHeight = 3;
constexpr int kShadowOffsetX = 2;
constexpr int kShadowOffsetY = 1;
constexpr std::uint8_t kShadowAttr = 0x08;  // dark grey on black
constexpr std::uint8_t kTitleAttr = 0x1F;   // white on blue
constexpr std::uint8_t kLine2Attr = 0x9F;   // white on light blue

}  // namespace

void DrawMessageBoxFrame(DoorContext& door) {
  auto& screen = door.host.screen;
  // The shadow must come before the box: it darkens columns 29 to 54 of rows 13 to 15 but keeps
  // their characters, and the box then covers the overlap, leaving a strip at the right and below.
  for (int y = kMessageBoxTop + kShadowOffsetY; y < kMessageBoxTop + kShadowOffsetY + kHeight; ++y) {
    for (int x = kMessageBoxLeft + kShadowOffsetX; x < kMessageBoxLeft + kShadowOffsetX + kWidth; ++x) {
      screen.Put(x, y, {screen.At(x, y).ch, kShadowAttr});
    }
  }
  for (int y = kMessageBoxTop; y < kMessageBoxTop + kHeight; ++y) {
    screen.PutText(kMessageBoxLeft, y, std::string(kWidth, ' '), kMessageBoxTextAttr);
  }
  const std::string title =
      "      " + door.state.programName.str() + " v" + door.state.version.str() + "      ";
  // A title of more than 26 characters is cut; a shorter one leaves the rest of its row in the
  // box's own colours.
  screen.PutText(kMessageBoxLeft, kMessageBoxTop, title.substr(0, kWidth), kTitleAttr);
}

void ShowMessageBox(DoorContext& door, std::string_view line2, std::string_view line3) {
  auto& screen = door.host.screen;
  DrawMessageBoxFrame(door);
  screen.PutText(kMessageBoxLeft, kMessageBoxTop + 1, line2.substr(0, kWidth), kLine2Attr);
  screen.PutText(kMessageBoxLeft, kMessageBoxTop + 2, line3.substr(0, kWidth), kMessageBoxTextAttr);
}

}  // namespace vel::door
