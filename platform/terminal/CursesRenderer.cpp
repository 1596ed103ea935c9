#include "platform/terminal/CursesRenderer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/Screen.h"
#include "platform/Signals.h"
#include "platform/terminal/Cp437.h"
#include "platform/terminal/Cp437Substitutes.h"
#include "platform/terminal/ExitRestore.h"
#include "platform/terminal/PcPalette.h"
#include "platform/terminal/TerminalDevice.h"

// Last: curses defines macros that would rename words of the headers above.
#include "platform/terminal/CursesLibrary.h"

namespace vel::platform::terminal {
namespace {

struct DrawnGlyph {
  wchar_t ch = L' ';
  bool line_drawing = false;  // a letter of the terminal's line-drawing set
};

}  // namespace

struct CursesRenderer::State {
  explicit State(const CursesLibrary& library) : curses(library) {}
  CursesLibrary curses;
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  int colours = 0;  // 0: monochrome
  int max_pairs = 0;
  std::map<std::pair<int, int>, int> pairs;
  TerminalDevice::Size size;
  // How each code page 437 byte is drawn in the terminal's character set.
  std::array<DrawnGlyph, 256> glyphs;
  struct CursorShown {
    int x = -1, y = -1;
    bool visible = false;
    bool operator==(const CursorShown&) const = default;
  } cursor;

  ~State() {
    if (screen != nullptr) curses.delscreen(screen);
    if (out != nullptr) std::fclose(out);
    if (in != nullptr) std::fclose(in);
  }
};

namespace {

// Works on a duplicate so that fclose in State leaves the device's own descriptor open; numbers
// from 3 up keep clear of the standard streams.
FILE* OpenStream(int fd, const char* mode) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return nullptr;
  FILE* stream = fdopen(copy, mode);
  if (stream == nullptr) close(copy);
  return stream;
}

// A terminal that is not written in Unicode shows what its set has, the
// rest of a frame in its line-drawing set, and ASCII for anything else:
// no glyph goes missing.
DrawnGlyph DrawnAs(std::uint8_t byte, bool utf8) {
  const char32_t glyph = Cp437Glyph(byte);
  if (utf8 || glyph < 0x80 || LocaleHasCharacter(glyph)) return {static_cast<wchar_t>(glyph), false};
  if (const char letter = Cp437LineDrawingLetter(byte); letter != 0)
    return {static_cast<wchar_t>(letter), true};
  return {static_cast<wchar_t>(Cp437AsciiSubstitute(byte)), false};
}

}  // namespace

std::unique_ptr<CursesRenderer> CursesRenderer::Start(TerminalDevice& device, const Screen& screen) {
  const std::string& term = device.term();
  if (term.empty() || term == "dumb") return nullptr;
  // Without the library the terminal is shown as for an unknown type.
  const std::optional<CursesLibrary> library = CursesLibrary::Load();
  if (!library) return nullptr;
  auto state = std::make_unique<State>(*library);
  const CursesLibrary& curses = state->curses;
  state->out = OpenStream(device.output_fd(), "w");
  state->in = OpenStream(device.input_fd(), "r");
  if (state->out == nullptr || state->in == nullptr) return nullptr;
  // A stop of the full screen is the host's to make, with the terminal given back.
  StopAtWaits();
  state->screen = curses.newterm(term.c_str(), state->out, state->in);
  if (state->screen == nullptr) return nullptr;
  curses.set_term(state->screen);
  curses.noecho();
  curses.nonl();
  curses.intrflush(curses.Stdscr(), FALSE);
  curses.keypad(curses.Stdscr(), FALSE);
  curses.scrollok(curses.Stdscr(), FALSE);
  // Keys are read by the keyboard, not by curses; waiting keys must not cut a refresh short.
  curses.typeahead(-1);
  if (curses.has_colors() && curses.start_color() == OK) {
    state->colours = curses.Colours();
    state->max_pairs = curses.ColourPairs();
  }
  for (int byte = 0; byte < 256; ++byte)
    state->glyphs[byte] = DrawnAs(static_cast<std::uint8_t>(byte), device.utf8());
  state->size = device.WindowSize();
  // Until curses has once come back from endwin it writes every cursor move
  // of a refresh on its own. Leaving at once, before anything is drawn, makes
  // the first refresh that return and each one after it a single write.
  curses.endwin();
  return std::unique_ptr<CursesRenderer>(new CursesRenderer(device, screen, std::move(state)));
}

CursesRenderer::CursesRenderer(TerminalDevice& device, const Screen& screen, std::unique_ptr<State> state)
    : device_(device), screen_(screen), state_(std::move(state)), dirty_(kScreenHeight + 1, true) {
  RegisterExitRestore(&CursesRenderer::EndAtExit, this);
  state_->curses.clearok(state_->curses.Curscr(), TRUE);
}

CursesRenderer::~CursesRenderer() {
  UnregisterExitRestore(this);
  state_->curses.set_term(state_->screen);
  if (!suspended_) state_->curses.endwin();
}

void CursesRenderer::EndAtExit(void* renderer) {
  auto* self = static_cast<CursesRenderer*>(renderer);
  if (!self->suspended_) {
    self->state_->curses.set_term(self->state_->screen);
    self->state_->curses.endwin();
    self->suspended_ = true;
  }
}

void CursesRenderer::RowsChanged(int top, int bottom) {
  for (int y = std::max(top, 1); y <= std::min(bottom, kScreenHeight); ++y) dirty_[y] = true;
}

void CursesRenderer::RedrawAll() { RowsChanged(1, kScreenHeight); }

void CursesRenderer::Bell() {
  if (suspended_) return;
  state_->curses.set_term(state_->screen);
  state_->curses.beep();
}

int CursesRenderer::PairFor(int foreground, int background) {
  const auto key = std::make_pair(foreground, background);
  if (const auto it = state_->pairs.find(key); it != state_->pairs.end()) return it->second;
  const int pair = static_cast<int>(state_->pairs.size()) + 1;
  // A terminal with few pairs shows the rarest combinations in its own colours.
  if (pair >= state_->max_pairs || state_->curses.init_extended_pair(pair, foreground, background) != OK)
    return 0;
  state_->pairs.emplace(key, pair);
  return pair;
}

int CursesRenderer::TopRow() const { return std::max(1, kScreenHeight - state_->curses.Lines() + 1); }

void CursesRenderer::DrawRow(int y) {
  const CursesLibrary& curses = state_->curses;
  WINDOW* const window = curses.Stdscr();
  const int row = y - top_;
  if (row < 0 || row >= curses.Lines()) return;
  if (row == 0 && top_ > 2) {
    // More than the title row is given up: the first line says so.
    const std::string notice = " 80 x 25 needed: rows 1 to " + std::to_string(top_) + " are not shown ";
    curses.wattrset(window, A_REVERSE);
    curses.mvwaddnstr(window, 0, 0, notice.c_str(), std::min(curses.Columns(), kScreenWidth));
    curses.wattrset(window, A_NORMAL);
    curses.wclrtoeol(window);
    return;
  }
  const int width = std::min(kScreenWidth, curses.Columns());
  const bool blink_mode = screen_.blink();
  for (int x = 1; x <= width; ++x) {
    const Cell cell = screen_.At(x, y);
    const CellColours colours = ColoursOf(cell.attr, blink_mode);
    attr_t attrs = A_NORMAL;
    int pair = 0;
    if (state_->colours >= 16) {
      pair = PairFor(TerminalColour(colours.foreground, state_->colours),
                     TerminalColour(colours.background, state_->colours));
    } else if (state_->colours >= 8) {
      pair = PairFor(TerminalColour(colours.foreground, 8), TerminalColour(colours.background, 8));
      if (colours.foreground >= 8) attrs |= A_BOLD;
    } else {
      if (colours.background != 0) attrs |= A_REVERSE;
      if (colours.foreground >= 8) attrs |= A_BOLD;
    }
    if (colours.blink) attrs |= A_BLINK;
    const DrawnGlyph& glyph = state_->glyphs[cell.ch];
    // curses draws a letter the terminal's set lacks as its ASCII look-alike.
    if (glyph.line_drawing) attrs |= A_ALTCHARSET;
    wchar_t text[2] = {glyph.ch, L'\0'};
    cchar_t cc{};
    curses.setcchar(&cc, text, attrs, 0, &pair);
    // The bottom right cell reports an error on terminals that would scroll; it is drawn all the same.
    curses.mvwadd_wch(window, row, x - 1, &cc);
  }
}

void CursesRenderer::Flush() {
  if (suspended_) return;
  const CursesLibrary& curses = state_->curses;
  curses.set_term(state_->screen);
  if (!size_known_ || !device_.resizes_signalled()) {
    size_known_ = true;
    const TerminalDevice::Size size = device_.WindowSize();
    if (size.rows > 0 && size.columns > 0 && !(size == state_->size)) {
      state_->size = size;
      curses.resizeterm(size.rows, size.columns);
      curses.clearok(curses.Curscr(), TRUE);
      RedrawAll();
    }
  }
  // A terminal of fewer than 25 rows gives up the top ones: the status bar
  // at the bottom stays in sight.
  if (const int top = TopRow(); top != top_) {
    top_ = top;
    curses.werase(curses.Stdscr());
    RedrawAll();
  }
  bool drawn = false;
  for (int y = 1; y <= kScreenHeight; ++y) {
    if (!dirty_[y]) continue;
    DrawRow(y);
    dirty_[y] = false;
    drawn = true;
  }
  const int cx = screen_.cursor_x() - 1, cy = screen_.cursor_y() - top_;
  const bool show_cursor =
      screen_.cursor_visible() && cx < curses.Columns() && cy >= 0 && cy < curses.Lines();
  const State::CursorShown cursor{cx, cy, show_cursor};
  // Flush is called at every key poll; an unchanged screen costs no output.
  if (!drawn && cursor == state_->cursor) return;
  state_->cursor = cursor;
  curses.curs_set(show_cursor ? 1 : 0);
  if (show_cursor) curses.wmove(curses.Stdscr(), cy, cx);
  curses.wnoutrefresh(curses.Stdscr());
  curses.doupdate();
}

void CursesRenderer::Suspend() {
  if (suspended_) return;
  state_->curses.set_term(state_->screen);
  state_->curses.endwin();
  suspended_ = true;
}

void CursesRenderer::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  state_->curses.set_term(state_->screen);
  state_->curses.clearok(state_->curses.Curscr(), TRUE);
  state_->cursor = {};
  // The terminal may have changed its size while it was the child's.
  size_known_ = false;
  RedrawAll();
  Flush();
}

}  // namespace vel::platform::terminal
