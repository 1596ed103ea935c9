/*
 * Draws a shadowed box of SysOp keys over the local screen and waits in ChatWait until the SysOp
 * presses ESC. The cells under the box are not saved, so the chat has to draw itself again
 * afterwards.
 */
#include "door/chat/HelpWindow.h"

#include <array>
#include <string>

#include "common/ConsoleHelpers.h"
#include "door/base/DoorContext.h"
#include "door/base/MessageBox.h"
#include "door/chat/ChatWait.h"

namespace vel::door::chat {
namespace {

constexpr int kLeft = 15;
constexpr int kRight = 65;
constexpr int kTop = 6;
constexpr int kBottom = 19;
// Both edges belong to the box: 65 - 15 + 1 = 51 columns.
constexpr int kWidth = kRight - kLeft + 1;
constexpr std::uint8_t kShadowAttr = 8;
constexpr std::uint8_t kBodyAttr = kBoxWhiteAttr;
constexpr std::uint8_t kTitleAttr = 0x1F;  // white on blue
constexpr std::uint8_t kHeadAttr = 0x9F;   // white on light blue

constexpr std::array<std::string_view, 10> kKeyLines = {
    " ALT F2,3   - Toggle SplitScreen/Vertical Chatmode",
    " ALT B      - BlackList User (RemoteAccess)",
    " ALT E      - User Editor (RemoteAccess)",
    " ALT G      - Screen Dump",
    " ALT H      - Hangup",
    " ALT J      - Shell To DOS",
    " ALT L      - LineNoise",
    " ALT T      - ASCII File Dump",
    " ALT X, ESC - Terminate Program",
    " CTRL S     - Switch Windows",
};

std::string Padded(std::string text) {
  // Filling to 51 characters carries the bar's colour to the right edge; longer text would be cut
  // there.
  text.resize(kWidth, ' ');
  return text;
}

void DrawWindow(DoorContext& door) {
  auto& screen = door.host.screen;
  // The shadow lies one row down and two columns right of the box, and keeps the characters while
  // changing their attribute. It overlaps the box, so it has to be drawn first.
  for (int y = kTop + 1; y <= kBottom + 1; ++y) {
    for (int x = kLeft + 2; x <= kRight + 2; ++x) screen.Put(x, y, {screen.At(x, y).ch, kShadowAttr});
  }
  Bleep(door.host.speaker, door.host.clock, door.config);
  for (int y = kTop; y <= kBottom; ++y) screen.PutText(kLeft, y, std::string(kWidth, ' '), kBodyAttr);
  const auto& state = door.state;
  screen.PutText(
      kLeft, kTop,
      Padded(std::string(15, ' ') + state.programName.str() + " v" + state.version.str() + "- Help"),
      kTitleAttr);
  constexpr std::string_view kHead = "SysOp Only Keys Available:";
  // The heading has 26 characters, so (51 - 26) / 2 puts 12 blanks before it.
  screen.PutText(kLeft, kTop + 1, Padded(std::string((kWidth - kHead.size()) / 2, ' ') + std::string(kHead)),
                 kHeadAttr);
  int y = kTop + 2;
  // The ten lines fill rows 8 to 17.
  for (std::string_view line : kKeyLines) screen.PutText(kLeft, y++, line, kBodyAttr);
}

}  // namespace

void RunHelpWindow(DoorContext& door) {
  DrawWindow(door);
  while (true) {
    const platform::KeyEvent key = ChatWait(door, doorio::Listen::kSysopOnly, {.helpWindowOpen = true}).key;
    // An extended key carries a scan code in code, which must not be taken for the ESC character.
    if (!key.extended && key.code == platform::key::kEscape) break;
  }
  door.io.SetBackground(0);
  door.host.screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
}

}  // namespace vel::door::chat
