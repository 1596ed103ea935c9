/*
 * Paints the boxes, lists and edit fields straight into screen cells and runs the key loops behind
 * them. Both kinds of list share one loop and differ in the extra keys that stop it and in how the
 * last key and item become a result. Text edits go through EditText, which works at the current
 * cursor, so the cursor must be placed before it is called. Cursor positions count from the
 * window's corner, and several functions therefore widen the window to the whole screen first and
 * leave it so.
 */
#include "config_tool/ScreenBlocks.h"

#include <optional>

#include "common/ConsoleHelpers.h"
#include "common/LineEditor.h"

namespace vel::config_tool {

namespace {

using platform::Cell;
using platform::Screen;

constexpr std::uint8_t kFullBlock = 0333;
constexpr std::uint8_t kUpperHalf = 0337;
constexpr std::uint8_t kLowerHalf = 0334;
constexpr std::uint8_t kLeftHalf = 0335;
constexpr std::uint8_t kRightHalf = 0336;
constexpr std::uint8_t kEditFillChar = 0260;
constexpr int kHelpRow = 25;

// Each cell is read and put back with only its attribute changed. The list bar relies on this:
// moving it recolours two rows and does not write the items again.
void PaintRow(Screen& screen, int row, int column, int width, std::uint8_t attribute) {
  for (int x = column; x < column + width; ++x) {
    Cell cell = screen.At(x, row);
    cell.attr = attribute;
    screen.Put(x, row, cell);
  }
}

// Handles a step past either end: with 5 items, 0 becomes 5 and 6 becomes 1.
int Wrapped(int item, int count) {
  if (item < 1) return count;
  if (item > count) return 1;
  return item;
}

// The list drawn, the bar moved; returns the last key and the item under the bar.
template <class StopKey>
std::pair<platform::KeyEvent, int> RunList(Utility& utility, int initial, std::span<const std::string> items,
                                           const ListPlace& place, StopKey stops) {
  Screen& screen = utility.screen();
  const int count = static_cast<int>(items.size());
  for (int i = 0; i < count; ++i) {
    screen.PutText(place.column, place.first_row + i, items[static_cast<std::size_t>(i)], place.normal);
  }
  // A starting item outside the list falls back to the first one, so callers may pass a stored
  // value without checking it.
  int item = (initial >= 1 && initial <= count) ? initial : 1;
  screen.SetCursorVisible(false);
  for (;;) {
    PaintRow(screen, place.first_row + item - 1, place.highlight_column, place.highlight_width,
             place.highlight);
    const platform::KeyEvent key = utility.NextKey();
    // Enter and Space end both kinds of list; `stops` adds the caller's own keys. A key that is
    // neither, such as ESC in a pull-down, changes nothing and the loop waits again.
    if (key.IsChar(platform::key::kEnter) || key.IsChar(' ') || stops(key)) return {key, item};
    int next = item;
    if (key.IsScan(platform::scan::kUp)) next = Wrapped(item - 1, count);
    if (key.IsScan(platform::scan::kDown)) next = Wrapped(item + 1, count);
    if (next != item) {
      // The old row gets its normal colour back before `item` changes; the top of the loop then
      // paints the new row.
      PaintRow(screen, place.first_row + item - 1, place.highlight_column, place.highlight_width,
               place.normal);
      item = next;
    }
  }
}

}  // namespace

void Shadow(Screen& screen, int top, int left, int height, int width, std::uint8_t attribute) {
  for (int y = top; y < top + height; ++y) PaintRow(screen, y, left, width, attribute);
}

void Box(Screen& screen, int top, int left, int height, int width, std::uint8_t frame, std::uint8_t fill,
         bool filled) {
  const int bottom = top + height - 1;
  const int right = left + width - 1;
  for (int x = left; x <= right; ++x) {
    screen.Put(x, top, Cell{kUpperHalf, frame});
    screen.Put(x, bottom, Cell{kLowerHalf, frame});
  }
  for (int y = top + 1; y < bottom; ++y) {
    screen.Put(left, y, Cell{kLeftHalf, frame});
    screen.Put(right, y, Cell{kRightHalf, frame});
    if (filled) {
      for (int x = left + 1; x < right; ++x) screen.Put(x, y, Cell{' ', fill});
    }
  }
  // The corners come last because the loops for the top and bottom edges have already put half
  // blocks in them.
  for (const auto& [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
    screen.Put(x, y, Cell{kFullBlock, frame});
  }
}

void ShadowedBox(Screen& screen, int top, int left, int height, int width) {
  // The shadow goes first and the box then covers all but its bottom and right edges. In the other
  // order the shadow would recolour part of the finished box.
  Shadow(screen, top + 1, left + 2, height, width);
  Box(screen, top, left, height, width);
}

void HelpLine(Screen& screen, std::string_view text) {
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  for (int x = 1; x < platform::kScreenWidth; ++x) screen.Put(x, kHelpRow, Cell{' ', attr::kItem});
  const int length = static_cast<int>(text.size());
  // Centres around column 41: a text of 20 characters starts in column 31. One as wide as the
  // screen or wider starts in column 1 and loses its end in the cut below.
  const int column = length < platform::kScreenWidth ? 41 - length / 2 : 1;
  // Never into the last cell of the screen, where a teletype write would scroll it.
  text = text.substr(0, static_cast<std::size_t>(platform::kScreenWidth - column));
  screen.SetTextAttr(attr::kItem);
  WriteAt(screen, column, kHelpRow, text);
}

void WriteAt(Screen& screen, int column, int row, std::string_view text) {
  // GotoXY counts from the window's corner, so the offset is taken off here: screen column 30 in a
  // window that starts at column 28 is its column 3.
  screen.GotoXY(column - screen.window_left() + 1, row - screen.window_top() + 1);
  WriteClassColoured(screen, text);
}

void WriteColouredAt(Screen& screen, int column, int row, std::string_view text, int colour) {
  screen.GotoXY(column - screen.window_left() + 1, row - screen.window_top() + 1);
  // The mask keeps the foreground only, so the background stays black and the blink bit off.
  screen.SetTextAttr(static_cast<std::uint8_t>(colour & 0x0F));
  screen.Write(text);
}

int PickList(Utility& utility, int initial, std::span<const std::string> items, const ListPlace& place) {
  const auto [key, item] = RunList(utility, initial, items, place, [](const platform::KeyEvent& k) {
    return k.IsChar(platform::key::kEscape);
  });
  return key.IsChar(platform::key::kEscape) ? 0 : item;
}

// A sideways step comes back with item 0 and a choice with step 0, so the caller can tell them
// apart by either field.
PullDownChoice PullDown(Utility& utility, int initial, std::span<const std::string> items,
                        const ListPlace& place) {
  const auto [key, item] = RunList(utility, initial, items, place, [](const platform::KeyEvent& k) {
    return k.IsScan(platform::scan::kLeft) || k.IsScan(platform::scan::kRight);
  });
  if (key.IsScan(platform::scan::kLeft)) return {0, -1};
  if (key.IsScan(platform::scan::kRight)) return {0, +1};
  return {item, 0};
}

// Edits the string it is given; a caller that must keep the old text after ESC passes a copy, as
// NumberPrompt does.
bool EditText(Utility& utility, std::string& text, std::size_t maximum, bool password) {
  Screen& screen = utility.screen();
  screen.SetCursorVisible(true);
  // Blue background; the colours' blink bit makes it light blue on a screen
  // with bright backgrounds.
  screen.SetTextAttr(0x10);
  LineEditorField field;
  field.fill = kEditFillChar;
  field.maximum = maximum;
  // Adding 16 sets the blue background: the text becomes 0x1F and the fill 0x11.
  field.text_colour = 15 + 16;
  field.fill_colour = 1 + 16;
  field.echo = password ? '*' : 0;
  const EditEnd end = LineEditor(
      screen, [&utility] { return utility.NextKey(); }, text, field);
  screen.SetTextAttr(attr::kItem);
  return end == EditEnd::kEnter;
}

bool EditTextAt(Utility& utility, int column, int row, std::string& text, std::size_t maximum,
                bool password) {
  Screen& screen = utility.screen();
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  screen.GotoXY(column, row);
  return EditText(utility, text, maximum, password);
}

void ShowField(Screen& screen, int column, int row, std::string_view text, std::size_t maximum) {
  // The fill covers the whole field first, so what the text leaves free still shows as room to
  // type.
  screen.PutText(column, row, std::string(maximum, static_cast<char>(kEditFillChar)), attr::kEditFill);
  screen.PutText(column, row, text, attr::kEditText);
}

// The field starts two columns inside the box and ends two before its right edge, which gives 72 -
// 4 = 68 characters when wide and 62 - 4 = 58 when narrow. The cursor is left on row 14, the
// middle of the box; EditText starts there, so nothing should move the cursor in between.
void TitledEditBox(Screen& screen, std::string_view title, EditBoxWidth width) {
  const bool wide = width == EditBoxWidth::kWide;
  const int left = wide ? 5 : 10;
  const int box_width = wide ? 72 : 62;
  ShadowedBox(screen, 12, left, 5, box_width);
  const int title_column = left + 2;
  if (!title.empty()) {
    screen.Put(title_column, 12, Cell{kLeftHalf, attr::kFrame});
    screen.PutText(title_column + 1, 12, title, attr::kItem);
    screen.Put(title_column + 1 + static_cast<int>(title.size()), 12, Cell{kRightHalf, attr::kFrame});
  }
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  screen.SetTextAttr(attr::kItem);
  screen.GotoXY(title_column, 14);
}

std::optional<long> NumberPrompt(Utility& utility, const NumberPromptText& text, long value,
                                 std::size_t digits) {
  Screen& screen = utility.screen();
  HelpLine(screen, text.help);
  ShadowedBox(screen, 5, 43, 3, 14);
  WriteColouredAt(screen, 46, 6, text.prompt, 11);
  // The field begins where the prompt ended, and this must be read before the suffix moves the
  // cursor on. With the prompt "> " and 2 digits the field is at column 48 and the suffix at
  // column 50.
  const int field_column = screen.cursor_x();
  if (!text.suffix.empty())
    WriteColouredAt(screen, field_column + static_cast<int>(digits), 6, text.suffix, 11);
  std::string typed = std::to_string(value);
  if (!EditTextAt(utility, field_column, 6, typed, digits) || typed.empty()) return std::nullopt;
  return NumberOfText(typed);
}

long NumberOfText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Catches an empty text, one of blanks only and a lone sign.
  if (text.empty()) return 0;
  long value = 0;
  for (char c : text) {
    // One wrong character voids the whole text: "12a" gives 0 and not 12, and so does a blank
    // after the digits.
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace vel::config_tool
