/*
 * Copies the local screen and puts it back, shades rectangles, and writes a one-line notice into a
 * chat window. The two notice functions differ only in which window and colours they pick from the
 * session state; WriteNotice then finds the row from the cursor or the text on the screen and
 * sends the characters through door.io. Doing so moves the cursor and changes the colour, and
 * neither is put back here.
 */
#include "door/tools/ToolScreen.h"

#include <string>

#include "common/CharClass.h"
#include "door/base/DoorContext.h"

namespace vel::door {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr std::uint8_t kShadowAttr = 8;

struct NoticeArea {
  int first_column;
  int last_column;
  int first_row;
  int last_row;
  int own_row_from;  // from this cursor row on the notice takes the cursor's own row
};

// In the top window a cursor on row 10 puts the notice on row 11, and one on row 11 keeps it
// there, since row 12 is outside.
constexpr NoticeArea kSplitTop{1, 78, 3, 11, 11};
// Its rows begin at 15, already past 11, so a notice here always takes the cursor's own row.
constexpr NoticeArea kSplitBottom{1, 78, 15, 23, 11};
constexpr NoticeArea kVerticalLeft{2, 38, 3, 22, 22};

bool RowHasText(const platform::Screen& screen, const NoticeArea& area, int row) {
  for (int x = area.first_column; x <= area.last_column; ++x) {
    if (screen.At(x, row).ch != ' ') return true;
  }
  return false;
}

int CursorRowOf(const platform::Screen& screen, const NoticeArea& area) {
  const int x = screen.cursor_x();
  const int y = screen.cursor_y();
  // One column past the last still counts as inside: the cursor can stand there after a full row.
  if (y >= area.first_row && y <= area.last_row && x >= area.first_column && x <= area.last_column + 1)
    return y;
  // Searched from the bottom up; the first row needs no test, being the answer when all others are
  // blank.
  for (int row = area.last_row; row > area.first_row; --row) {
    if (RowHasText(screen, area, row)) return row;
  }
  return area.first_row;
}

int ClassIndex(CharClass cls) {
  switch (cls) {
    case CharClass::kPunctuation:
      return 0;
    case CharClass::kDigit:
      return 1;
    case CharClass::kUpperCase:
      return 2;
    case CharClass::kLowerCase:
      return 3;
    case CharClass::kHighBit:
      return 4;
    case CharClass::kNone:
      break;
  }
  return -1;
}

}  // namespace

SavedScreen::SavedScreen(const platform::Screen& screen)
    : x1_(screen.window_left()),
      y1_(screen.window_top()),
      x2_(screen.window_right()),
      y2_(screen.window_bottom()),
      cursor_x_(screen.WhereX()),
      cursor_y_(screen.WhereY()),
      attr_(screen.text_attr()) {
  for (int y = 1; y <= kScreenHeight; ++y) {
    for (int x = 1; x <= kScreenWidth; ++x)
      cells_[static_cast<std::size_t>((y - 1) * kScreenWidth + x - 1)] = screen.At(x, y);
  }
}

void SavedScreen::Restore(platform::Screen& screen) const {
  for (int y = 1; y <= kScreenHeight; ++y) {
    for (int x = 1; x <= kScreenWidth; ++x)
      screen.Put(x, y, cells_[static_cast<std::size_t>((y - 1) * kScreenWidth + x - 1)]);
  }
  // The window goes first, because the cursor was read relative to it.
  screen.Window(x1_, y1_, x2_, y2_);
  screen.GotoXY(cursor_x_, cursor_y_);
  screen.SetTextAttr(attr_);
}

void DrawShadow(platform::Screen& screen, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      platform::Cell cell = screen.At(x, y);
      cell.attr = kShadowAttr;
      screen.Put(x, y, cell);
    }
  }
}

namespace {

void WriteNotice(DoorContext& door, std::string_view text, std::size_t max_length, const NoticeArea& area,
                 const ColourSet& colours) {
  // Read before any output below moves the cursor.
  const int cursor_row = CursorRowOf(door.host.screen, area);
  const int row = cursor_row >= area.own_row_from ? cursor_row : cursor_row + 1;
  const std::string shown(text.substr(0, max_length));

  door.io.SetBackground(0);
  door.io.GotoXY(area.first_column, row);
  CharClass previous = CharClass::kNone;
  for (char c : shown) {
    const CharClass cls = CharClassOf(static_cast<std::uint8_t>(c));
    // A colour is sent only when the class changes. Characters of class kNone keep the colour in
    // force and must not reach ClassIndex, whose -1 would be a wild index.
    if (cls != CharClass::kNone && cls != previous) {
      door.io.SetColour(colours.colours[static_cast<std::size_t>(ClassIndex(cls))]);
      previous = cls;
    }
    door.io.Write(std::string_view(&c, 1));
  }
}

const ColourSet& SysopColours(const SessionState& state) {
  return state.topOwner == WindowOwner::kSysop ? state.topColours : state.bottomColours;
}

}  // namespace

void WriteChatNotice(DoorContext& door, std::string_view text, std::size_t max_length) {
  const auto& state = door.state;
  if (state.verticalLayout) {
    WriteNotice(door, text, max_length, kVerticalLeft, SysopColours(state));
  } else {
    WriteNotice(door, text, max_length, kSplitTop, state.topColours);
  }
}

void WriteSysopNotice(DoorContext& door, std::string_view text, std::size_t max_length) {
  const auto& state = door.state;
  if (state.verticalLayout) {
    WriteNotice(door, text, max_length, kVerticalLeft, SysopColours(state));
  } else if (state.topOwner == WindowOwner::kSysop) {
    WriteNotice(door, text, max_length, kSplitTop, state.topColours);
  } else {
    WriteNotice(door, text, max_length, kSplitBottom, state.bottomColours);
  }
}

}  // namespace vel::door
