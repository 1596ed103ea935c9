#pragma once
// The 80 x 25 text screen: a grid of (code page 437 byte, attribute) cells, a
// text window, a cursor and the current attribute, with the behaviour of a
// DOS console unit. The model draws nothing itself; ScreenRenderers show it:
// none when headless, the SysOp's terminal, an attached console, a recorder
// in tests. Every renderer hears of every change.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel::platform {

inline constexpr int kScreenWidth = 80;
inline constexpr int kScreenHeight = 25;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

class ScreenRenderer {
 public:
  virtual ~ScreenRenderer() = default;
  // A character written through Write (teletype output), after the cells changed.
  virtual void OnTeletype(std::uint8_t ch, std::uint8_t attr) { (void)ch, (void)attr; }
  // A stretch of drawn characters (no control among them) written through
  // Write in one row, after its cells changed and the cursor moved past it:
  // a renderer that takes teletype output gets it a character at a time
  // unless it takes the stretch whole.
  virtual void OnTeletypeRun(std::string_view run, std::uint8_t attr) {
    for (const char ch : run) OnTeletype(static_cast<std::uint8_t>(ch), attr);
  }
  // Cells in rows [top, bottom] (1-based) may have changed.
  virtual void OnRowsChanged(int top, int bottom) { (void)top, (void)bottom; }
  virtual void OnCursorChanged() {}
  virtual void OnBlinkChanged(bool blink) { (void)blink; }
  // The bell character was written.
  virtual void OnBell() {}
  // Push what changed to the output device.
  virtual void Flush() {}
  // Console output ends here: from now on the whole grid is shown.
  virtual void OnBeginFullScreen() {}
  // The session screen is over: the terminal is given back as it was and
  // teletype output reads like a console program's again.
  virtual void OnEndFullScreen() {}
};

class Screen {
 public:
  Screen();

  // Shows the screen on one more renderer until RemoveRenderer; the renderer
  // must outlive its place here. One added while the session screen runs
  // starts in full screen with the whole grid to draw.
  void AddRenderer(ScreenRenderer& renderer);
  void RemoveRenderer(ScreenRenderer& renderer);
  bool has_renderer() const { return !renderers_.empty(); }

  // Teletype output at the cursor with the current attribute: CR, LF, BS and
  // BEL act as on a DOS console; other bytes are drawn, wrapping and scrolling
  // inside the window.
  void Write(std::uint8_t ch);
  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});

  // Text window, absolute 1-based inclusive coordinates; cursor goes to its top left.
  void Window(int x1, int y1, int x2, int y2);
  // Text window changed without moving the cursor (kept inside the new window).
  void SetWindowKeepCursor(int x1, int y1, int x2, int y2);
  int window_left() const { return win_x1_; }
  int window_top() const { return win_y1_; }
  int window_right() const { return win_x2_; }
  int window_bottom() const { return win_y2_; }

  // Cursor relative to the window, 1-based; out-of-window requests are ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return cur_x_ - win_x1_ + 1; }
  int WhereY() const { return cur_y_ - win_y1_ + 1; }
  // Absolute cursor position.
  int cursor_x() const { return cur_x_; }
  int cursor_y() const { return cur_y_; }

  void ClrScr();
  void ClrEol();
  void InsLine();
  void DelLine();

  std::uint8_t text_attr() const { return attr_; }
  void SetTextAttr(std::uint8_t attr) { attr_ = attr; }
  // Foreground 0..15 (16 and above add blink), keeping the background.
  void TextColor(int colour);
  // Background 0..7, keeping the foreground and blink.
  void TextBackground(int colour);

  // Direct cell access (video memory), absolute 1-based; out of range is ignored / blank.
  Cell At(int x, int y) const;
  void Put(int x, int y, Cell cell);
  void PutText(int x, int y, std::string_view text, std::uint8_t attr);

  // Blink bit meaning: true = attribute bit 7 blinks, false = bright background.
  void SetBlink(bool on);
  bool blink() const { return blink_; }
  // The session screen has begun (BeginFullScreen).
  bool full_screen() const { return full_screen_; }

  void SetCursorVisible(bool visible);
  bool cursor_visible() const { return cursor_visible_; }

  // Rows as text (code page 437 bytes), 1-based, for tests and screen copies.
  std::string RowText(int y) const;
  std::vector<std::string> Text() const;

  void Flush();

  // Until this call the screen's teletype output reads like a console
  // program's (and stays readable after the program ends); from here on the
  // terminal shows the whole 80 x 25 grid. Called when a session screen starts.
  void BeginFullScreen();
  // The end of the session screen, for a program's last words on the
  // terminal as it was before.
  void EndFullScreen();

 private:
  void LineFeed();
  // Write's work; `shown` says whether any renderer is told of it.
  void Teletype(std::uint8_t ch, bool shown);
  void ScrollUp(int top, int bottom, int lines);
  int window_width() const { return win_x2_ - win_x1_ + 1; }
  // Row y (1-based) of the screen: its first cell, the others following it.
  Cell* Row(int y) { return cells_.data() + row_at_[y - 1] * kScreenWidth; }
  const Cell* Row(int y) const { return cells_.data() + row_at_[y - 1] * kScreenWidth; }
  // The window's part of row y: its first cell, the others following it.
  Cell* WindowRow(int y) { return Row(y) + (win_x1_ - 1); }
  void Changed(int top, int bottom);
  void CursorChanged();
  template <typename Event>
  void Tell(Event event) {
    for (ScreenRenderer* renderer : renderers_) event(*renderer);
  }

  std::array<Cell, kScreenWidth * kScreenHeight> cells_{};
  // Where each screen row's cells are kept in cells_: scrolling a window as
  // wide as the screen turns this list instead of moving the rows' cells.
  std::array<std::uint8_t, kScreenHeight> row_at_{};
  int win_x1_ = 1, win_y1_ = 1, win_x2_ = kScreenWidth, win_y2_ = kScreenHeight;
  int cur_x_ = 1, cur_y_ = 1;
  std::uint8_t attr_ = 7;
  bool blink_ = true;
  bool cursor_visible_ = true;
  bool full_screen_ = false;
  std::vector<ScreenRenderer*> renderers_;
};

}  // namespace vel::platform
