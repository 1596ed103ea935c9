/*
 * Shows a week of paging hours as a grid, seven day rows by 48 half-hour slots, and switches slots
 * directly in utility.config.pageHours. The grid lines are drawn once, then the marks from the
 * table; after that a key moves the position within the edges or flips one slot and redraws its
 * mark. Marks and cursor share two functions that turn a day and a slot, both counted from 1, into
 * a screen cell, so the literal frame strings must keep to that geometry. ESC ends the editor
 * without undoing the changes made.
 */
#include "config_tool/PageHoursEditor.h"

#include <array>
#include <string>

#include "common/ConsoleHelpers.h"

namespace vel::config_tool {

namespace {

using platform::Cell;
using platform::Screen;
namespace scan = platform::scan;

constexpr std::array<std::string_view, 7> kDayNames{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
constexpr std::uint8_t kLabelAttr = 0x9F;
constexpr std::uint8_t kAllowedMark = 0376;
constexpr std::uint8_t kBarredMark = 0371;

// Days stand on every second row with a rule between them: day 1 is row 9 and day 7 is row 21,
// just above the bottom frame on row 22.
int RowOfDay(int day) { return 7 + 2 * day; }
// An hour takes three columns, two for its slots and one for the separator. Slot 1 is column 7,
// slot 2 column 8, slot 3 (hour 1) column 10 and slot 48 (hour 23) column 77, just left of the
// frame in column 78.
int ColumnOfSlot(int slot) {
  const int hour = (slot - 1) / 2;
  return 7 + 3 * hour + ((slot - 1) % 2);
}

std::string Repeat(std::string_view group, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += group;
  return out;
}

// The text starts in column 1, so the two blanks at the front of each frame string put its left
// edge in column 3.
void WriteRow(Screen& screen, int row, std::string_view text) {
  screen.GotoXY(1, row);
  WriteClassColoured(screen, text);
}

void DrawGrid(Screen& screen) {
  WriteRow(screen, 4, "  \311\315\315\313" + std::string(71, '\315') + "\273");
  WriteRow(screen, 5, "  \272");
  screen.PutText(4, 5, "Su", kLabelAttr);
  screen.GotoXY(6, 5);
  WriteClassColoured(screen, "\272");
  screen.PutText(7, 5, "                       SysOp Paging Hour Setup                         ", kLabelAttr);
  screen.GotoXY(78, 5);
  WriteClassColoured(screen, "\272");
  WriteRow(screen, 6, "  \314\315\315\316\315\315" + Repeat("\321\315\315", 23) + "\271");
  std::string hours = "  \272  \272";
  // Two digits and a separator for each hour fill columns 7 to 78, which keeps the numbers above
  // their slots; the leading zero holds hours below 10 to the same width.
  for (int h = 0; h < 24; ++h) hours += (h < 10 ? "0" : "") + std::to_string(h) + (h < 23 ? "\263" : "\272");
  WriteRow(screen, 7, hours);
  screen.PutText(4, 7, "00", kLabelAttr);
  WriteRow(screen, 8, "  \314\315\315\316\315\315" + Repeat("\330\315\315", 23) + "\271");
  for (int day = 1; day <= 7; ++day) {
    std::string cells = "  \272" + std::string(kDayNames[static_cast<std::size_t>(day - 1)]) + "\272";
    for (int h = 0; h < 24; ++h) cells += std::string("  ") + (h < 23 ? "\263" : "\272");
    WriteRow(screen, RowOfDay(day), cells);
    if (day < 7)
      WriteRow(screen, RowOfDay(day) + 1, "  \307\304\304\327\304\304" + Repeat("\305\304\304", 23) + "\266");
  }
  WriteRow(screen, 22, "  \310\315\315\312\315\315" + Repeat("\317\315\315", 23) + "\274");
}

void DrawMark(Screen& screen, const PageHoursTable& table, int day, int slot) {
  const bool allowed = table.Allowed(day, slot);
  screen.Put(ColumnOfSlot(slot), RowOfDay(day),
             Cell{allowed ? kAllowedMark : kBarredMark, static_cast<std::uint8_t>(allowed ? 15 : 7)});
}

// The corner labels name the day and hour under the cursor. The cursor is placed last, so that it
// rests on the slot and not after a label.
void ShowCursorAt(Screen& screen, int day, int slot) {
  screen.PutText(4, 5, kDayNames[static_cast<std::size_t>(day - 1)], kLabelAttr);
  const int hour = (slot - 1) / 2;
  screen.PutText(4, 7, (hour < 10 ? "0" : "") + std::to_string(hour), kLabelAttr);
  screen.GotoXY(ColumnOfSlot(slot), RowOfDay(day));
}

}  // namespace

AfterItem EditPageHours(Utility& utility) {
  Screen& screen = utility.screen();
  PageHoursTable& table = utility.config.pageHours;
  RestoreScreen(screen, utility.backdrop);
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  screen.SetTextAttr(0x07);
  DrawGrid(screen);
  HelpLine(screen, "Use SPACE/ENTER to toggle pagehours, Cursors to move, ESC to exit");
  for (int day = 1; day <= PageHoursTable::kDays; ++day) {
    for (int slot = 1; slot <= PageHoursTable::kSlotsPerDay; ++slot) DrawMark(screen, table, day, slot);
  }
  int day = 1;
  int slot = 1;
  screen.SetCursorVisible(true);
  for (;;) {
    ShowCursorAt(screen, day, slot);
    const platform::KeyEvent key = utility.NextKey();
    if (key.IsChar(platform::key::kEscape)) break;
    if (key.IsChar(' ') || key.IsChar(platform::key::kEnter)) {
      // The table changes first, because DrawMark reads the new state back from it.
      table.Set(day, slot, !table.Allowed(day, slot));
      DrawMark(screen, table, day, slot);
      // Space steps on after flipping, so repeated presses switch a run of slots; Enter stays on
      // the slot.
      if (key.IsChar(' ') && slot < PageHoursTable::kSlotsPerDay) ++slot;
    } else if (key.IsChar(platform::key::kTab)) {
      // One hour on, keeping the same half. From slot 47 or 48 this would pass the end of the day,
      // so Tab does nothing there.
      if (slot + 2 <= PageHoursTable::kSlotsPerDay) slot += 2;
    } else if (key.IsScan(scan::kRight)) {
      if (slot < PageHoursTable::kSlotsPerDay) ++slot;
    } else if (key.IsScan(scan::kLeft)) {
      if (slot > 1) --slot;
    } else if (key.IsScan(scan::kDown)) {
      if (day < PageHoursTable::kDays) ++day;
    } else if (key.IsScan(scan::kUp)) {
      if (day > 1) --day;
    } else if (key.IsScan(scan::kHome)) {
      slot = 1;
    } else if (key.IsScan(scan::kEnd)) {
      slot = PageHoursTable::kSlotsPerDay;
    }
  }
  screen.SetCursorVisible(false);
  return AfterItem::kStay;
}

}  // namespace vel::config_tool
