#pragma once
// Pieces the SysOp's tools share on the screen: a copy of the local screen
// to put back afterwards, shadows, and the one-line notice a tool writes into
// the chat for both people.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Screen.h"

namespace vel::door {

struct DoorContext;

// The local screen as it was: cells, window, cursor and colour.
class SavedScreen {
 public:
  explicit SavedScreen(const platform::Screen& screen);
  void Restore(platform::Screen& screen) const;

 private:
  std::array<platform::Cell, platform::kScreenWidth * platform::kScreenHeight> cells_{};
  int x1_, y1_, x2_, y2_;
  int cursor_x_, cursor_y_;
  std::uint8_t attr_;
};

// The rectangle keeps its characters and takes dark grey on black.
void DrawShadow(platform::Screen& screen, int x1, int y1, int x2, int y2);

// The SysOp's tool announces itself in the chat, on both screens, in the
// top (split) or left (vertical) window's class colours: split-screen at
// column 1 of the row below that window's cursor (its own row from row 11
// on), vertical at column 2 of the row below it. The stored chat lines do
// not change. The cursor of that window is where the local cursor stands
// when it is inside the window, else behind the window's last written row.
void WriteChatNotice(DoorContext& door, std::string_view text, std::size_t max_length);
// The same in the SysOp's own window (split: top or bottom as the windows'
// owners are; on the cursor's own row from row 11 on) in its class colours.
void WriteSysopNotice(DoorContext& door, std::string_view text, std::size_t max_length);

}  // namespace vel::door
