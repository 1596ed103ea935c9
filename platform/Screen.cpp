#include "platform/Screen.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace vel::platform {
namespace {

// Blanks n cells with one store of both bytes per cell: std::fill of the
// two-byte struct is built through the stack by GCC, and the load that
// follows each store there stalls on every row cleared or scrolled in.
void Fill(Cell* at, int n, Cell cell) {
  static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable_v<Cell>);
  std::uint16_t both = 0;
  std::memcpy(&both, &cell, sizeof both);
  for (int i = 0; i < n; ++i) std::memcpy(static_cast<void*>(at + i), &both, sizeof both);
}

Cell Blank(std::uint8_t attr) { return Cell{' ', attr}; }

}  // namespace

Screen::Screen() {
  Fill(cells_.data(), static_cast<int>(cells_.size()), Blank(7));
  for (std::size_t y = 0; y < row_at_.size(); ++y) row_at_[y] = static_cast<std::uint8_t>(y);
}

void Screen::AddRenderer(ScreenRenderer& renderer) {
  // A renderer listed twice would hear each event twice.
  if (std::find(renderers_.begin(), renderers_.end(), &renderer) != renderers_.end()) return;
  renderers_.push_back(&renderer);
  // A renderer added late missed the start of full screen, so it gets that event first and then
  // the present state.
  if (!full_screen_) return;
  renderer.OnBeginFullScreen();
  renderer.OnBlinkChanged(blink_);
  renderer.OnRowsChanged(1, kScreenHeight);
  renderer.OnCursorChanged();
}

void Screen::RemoveRenderer(ScreenRenderer& renderer) { std::erase(renderers_, &renderer); }

void Screen::Changed(int top, int bottom) {
  Tell([&](ScreenRenderer& r) { r.OnRowsChanged(top, bottom); });
}

void Screen::CursorChanged() {
  Tell([](ScreenRenderer& r) { r.OnCursorChanged(); });
}

// A window as wide as the screen scrolls by turning its rows' places; a
// narrower one moves each row's part of the window as one run of cells.
void Screen::ScrollUp(int top, int bottom, int lines) {
  const int width = window_width();
  const int moved = std::clamp(lines, 0, bottom - top + 1);
  if (width == kScreenWidth) {
    std::rotate(row_at_.begin() + (top - 1), row_at_.begin() + (top - 1 + moved), row_at_.begin() + bottom);
  } else {
    for (int y = top; y + moved <= bottom; ++y) std::copy_n(WindowRow(y + moved), width, WindowRow(y));
  }
  for (int y = bottom - moved + 1; y <= bottom; ++y) Fill(WindowRow(y), width, Blank(attr_));
  Changed(top, bottom);
}

void Screen::LineFeed() {
  // The column stays as it is; only '\r' or a wrap returns it to the left edge.
  if (cur_y_ < win_y2_) {
    ++cur_y_;
  } else {
    ScrollUp(win_y1_, win_y2_, 1);
  }
}

void Screen::Write(std::uint8_t ch) { Teletype(ch, !renderers_.empty()); }

void Screen::Teletype(std::uint8_t ch, bool shown) {
  switch (ch) {
    case '\r':
      cur_x_ = win_x1_;
      break;
    case '\n':
      LineFeed();
      break;
    case 8:
      if (cur_x_ > win_x1_) --cur_x_;
      break;
    case 7:
      Tell([](ScreenRenderer& r) { r.OnBell(); });
      break;
    default:
      Row(cur_y_)[cur_x_ - 1] = Cell{ch, attr_};
      if (shown) Changed(cur_y_, cur_y_);
      if (cur_x_ < win_x2_) {
        ++cur_x_;
      } else {
        cur_x_ = win_x1_;
        LineFeed();
      }
      break;
  }
  if (!shown) return;
  Tell([&](ScreenRenderer& r) {
    r.OnTeletype(ch, attr_);
    r.OnCursorChanged();
  });
}

namespace {

// What teletype output draws as a cell; the others move the cursor or sound.
bool Drawn(char c) { return c != '\r' && c != '\n' && c != 8 && c != 7; }

// How many of the first `limit` characters at `text` are drawn ones. Text is
// looked at eight characters at a time: only a word holding a byte below 14
// (where the four controls are) is looked at character by character.
std::size_t DrawnRun(const char* text, std::size_t limit) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  std::size_t n = 0;
  for (; n + 8 <= limit; n += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text + n, sizeof word);
    if (((word - kOnes * 14) & ~word & (kOnes * 0x80)) != 0) break;
  }
  while (n < limit && Drawn(text[n])) ++n;
  return n;
}

}  // namespace

void Screen::Write(std::string_view text) {
  const bool shown = !renderers_.empty();
  // Drawn characters go in stretches up to the window's right edge, and the
  // renderers hear of each stretch once.
  std::size_t i = 0;
  while (i < text.size()) {
    if (!Drawn(text[i])) {
      Teletype(static_cast<std::uint8_t>(text[i++]), shown);
      continue;
    }
    const std::size_t start = i;
    const int row = cur_y_;
    Cell* cell = Row(cur_y_) + (cur_x_ - 1);
    const auto room = static_cast<std::size_t>(win_x2_ - cur_x_ + 1);
    const std::size_t n = DrawnRun(text.data() + i, std::min(room, text.size() - i));
    const std::uint8_t attr = attr_;
    for (std::size_t k = 0; k < n; ++k) cell[k] = Cell{static_cast<std::uint8_t>(text[i + k]), attr};
    i += n;
    if (shown) Changed(row, row);
    if (n < room) {
      cur_x_ += static_cast<int>(n);
    } else {
      cur_x_ = win_x1_;
      LineFeed();
    }
    if (!shown) continue;
    const std::string_view run = text.substr(start, n);
    Tell([&](ScreenRenderer& r) {
      r.OnTeletypeRun(run, attr_);
      r.OnCursorChanged();
    });
  }
}

void Screen::WriteLine(std::string_view text) {
  Write(text);
  Write('\r');
  Write('\n');
}

void Screen::Window(int x1, int y1, int x2, int y2) {
  // A bad rectangle leaves both the old window and the cursor untouched.
  if (x1 < 1 || y1 < 1 || x2 > kScreenWidth || y2 > kScreenHeight || x1 > x2 || y1 > y2) return;
  win_x1_ = x1;
  win_y1_ = y1;
  win_x2_ = x2;
  win_y2_ = y2;
  cur_x_ = x1;
  cur_y_ = y1;
  CursorChanged();
}

void Screen::SetWindowKeepCursor(int x1, int y1, int x2, int y2) {
  // Saved first because Window moves the cursor to the top left. A cursor in column 60 ends in
  // column 40 when the new window spans 1 to 40.
  const int x = cur_x_, y = cur_y_;
  Window(x1, y1, x2, y2);
  cur_x_ = std::clamp(x, win_x1_, win_x2_);
  cur_y_ = std::clamp(y, win_y1_, win_y2_);
  CursorChanged();
}

void Screen::GotoXY(int x, int y) {
  // In a window starting at column 10, x = 3 means absolute column 12.
  const int ax = win_x1_ + x - 1;
  const int ay = win_y1_ + y - 1;
  if (x < 1 || y < 1 || ax > win_x2_ || ay > win_y2_) return;
  cur_x_ = ax;
  cur_y_ = ay;
  CursorChanged();
}

void Screen::ClrScr() {
  for (int y = win_y1_; y <= win_y2_; ++y) Fill(WindowRow(y), window_width(), Blank(attr_));
  cur_x_ = win_x1_;
  cur_y_ = win_y1_;
  Changed(win_y1_, win_y2_);
  CursorChanged();
}

void Screen::ClrEol() {
  Fill(Row(cur_y_) + (cur_x_ - 1), win_x2_ - cur_x_ + 1, Blank(attr_));
  Changed(cur_y_, cur_y_);
}

void Screen::InsLine() {
  for (int y = win_y2_; y > cur_y_; --y) std::copy_n(WindowRow(y - 1), window_width(), WindowRow(y));
  Fill(WindowRow(cur_y_), window_width(), Blank(attr_));
  Changed(cur_y_, win_y2_);
}

void Screen::DelLine() { ScrollUp(cur_y_, win_y2_, 1); }

void Screen::TextColor(int colour) {
  // Colour 20 (0x14) on attribute 0x17 keeps background 0x10, takes foreground 4 and sets bit 7,
  // giving 0x94. A colour below 16 clears the blink bit.
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (colour & 0x0F) | ((colour & 0x10) != 0 ? 0x80 : 0));
}

void Screen::TextBackground(int colour) {
  attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
}

Cell Screen::At(int x, int y) const {
  if (x < 1 || y < 1 || x > kScreenWidth || y > kScreenHeight) return Cell{};
  return Row(y)[x - 1];
}

void Screen::Put(int x, int y, Cell cell) {
  if (x < 1 || y < 1 || x > kScreenWidth || y > kScreenHeight) return;
  Row(y)[x - 1] = cell;
  Changed(y, y);
}

void Screen::PutText(int x, int y, std::string_view text, std::uint8_t attr) {
  // Text doesn't wrap: "abc" at column 79 stores two characters, and Put drops the third.
  for (char c : text) Put(x++, y, Cell{static_cast<std::uint8_t>(c), attr});
}

void Screen::SetBlink(bool on) {
  blink_ = on;
  Tell([&](ScreenRenderer& r) { r.OnBlinkChanged(on); });
}

void Screen::SetCursorVisible(bool visible) {
  cursor_visible_ = visible;
  CursorChanged();
}

std::string Screen::RowText(int y) const {
  std::string row;
  if (y < 1 || y > kScreenHeight) return row;
  row.reserve(kScreenWidth);
  for (int x = 1; x <= kScreenWidth; ++x) row.push_back(static_cast<char>(At(x, y).ch));
  return row;
}

std::vector<std::string> Screen::Text() const {
  std::vector<std::string> rows;
  for (int y = 1; y <= kScreenHeight; ++y) rows.push_back(RowText(y));
  return rows;
}

void Screen::Flush() {
  Tell([](ScreenRenderer& r) { r.Flush(); });
}

void Screen::BeginFullScreen() {
  full_screen_ = true;
  Tell([](ScreenRenderer& r) { r.OnBeginFullScreen(); });
}

void Screen::EndFullScreen() {
  if (!full_screen_) return;
  full_screen_ = false;
  Tell([](ScreenRenderer& r) { r.OnEndFullScreen(); });
}

}  // namespace vel::platform
