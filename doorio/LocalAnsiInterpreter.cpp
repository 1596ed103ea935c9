#include "doorio/LocalAnsiInterpreter.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vel::doorio {
namespace {

constexpr char kEsc = 27;
constexpr int kNotANumber = -1;
constexpr int kLargestParameter = 9999;

// ANSI colour numbers 0-7 (red, green, ...) to PC colour numbers.
constexpr std::array<int, 8> kPcColourOf = {0, 4, 2, 6, 1, 5, 3, 7};

// Digits only; empty is 0. Huge values saturate so that they cannot overflow.
int Number(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return kNotANumber;
    // Cutting at 9999 after each digit means the next step reaches at most 99999, so no length of
    // digits can overflow an int.
    value = std::min(kLargestParameter, value * 10 + (c - '0'));
  }
  return value;
}

// Counts and positions: empty, zero or not a number mean 1.
int AtLeastOne(std::string_view text) {
  const int n = Number(text);
  return n <= 0 ? 1 : n;
}

// Any byte from '@' to '~' ends a sequence, as on every ANSI terminal; only
// the ones below act. (Stopping only at those would swallow the text after
// private sequences such as ESC[?7h.)
bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }

class Interpreter {
 public:
  Interpreter(platform::Screen& screen, DoorIoState& state) : screen_(screen), state_(state) {}

  void Run(std::string_view text) {
    // Text without a bell to drop goes to the screen as it stands; looked at
    // once here rather than for every run of it.
    drops_bells_ = !state_.localBell && text.find('\a') != std::string_view::npos;
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] == kEsc && i + 1 < text.size() && text[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < text.size() && !IsFinal(text[end])) ++end;
        if (end == text.size()) {
          for (; i < text.size(); ++i) Put(text[i]);
          return;
        }
        Act(text[end], text.substr(i + 2, end - i - 2));
        i = end + 1;
      } else {
        // Plain text up to the next ESC goes to the screen in one piece.
        std::size_t end = text.find(kEsc, i + 1);
        if (end == std::string_view::npos) end = text.size();
        PutText(text.substr(i, end - i));
        i = end;
      }
    }
  }

 private:
  int Width() const { return screen_.window_right() - screen_.window_left() + 1; }
  int Height() const { return screen_.window_bottom() - screen_.window_top() + 1; }

  void Put(char c) {
    if (c == 7 && !state_.localBell) return;
    screen_.Write(static_cast<std::uint8_t>(c));
  }

  void PutText(std::string_view text) {
    if (drops_bells_ && text.find('\a') != std::string_view::npos) {
      for (char c : text) Put(c);
      return;
    }
    screen_.Write(text);
  }

  void MoveTo(int x, int y) { screen_.GotoXY(std::clamp(x, 1, Width()), std::clamp(y, 1, Height())); }

  void Act(char final, std::string_view params) {
    const int x = screen_.WhereX();
    const int y = screen_.WhereY();
    switch (final) {
      case 'A':
        MoveTo(x, y - AtLeastOne(params));
        break;
      case 'B':
        MoveTo(x, y + AtLeastOne(params));
        break;
      case 'C':
        MoveTo(x + AtLeastOne(params), y);
        break;
      case 'D':
        MoveTo(x - AtLeastOne(params), y);
        break;
      case 'H':
      case 'f': {
        const std::size_t semicolon = params.find(';');
        if (semicolon == std::string_view::npos) {
          MoveTo(1, AtLeastOne(params));
        } else {
          // The row comes first in the sequence and the column second, the reverse of MoveTo:
          // ESC[5;10H becomes MoveTo(10, 5), and ESC[;10H means row 1.
          MoveTo(AtLeastOne(params.substr(semicolon + 1)), AtLeastOne(params.substr(0, semicolon)));
        }
        break;
      }
      case 'J':
        screen_.ClrScr();
        break;
      case 'K':
        screen_.ClrEol();
        break;
      case 'm':
        SetAttributes(params);
        break;
      case 's':
        state_.savedX = static_cast<std::uint8_t>(x);
        state_.savedY = static_cast<std::uint8_t>(y);
        break;
      case 'u':
        // MoveTo clamps the saved position, so it lands inside the window even if that has shrunk
        // since the save.
        MoveTo(state_.savedX, state_.savedY);
        break;
      default:
        break;
    }
  }

  void SetAttributes(std::string_view params) {
    // Bits are cleared rather than subtracted: a colour set directly while
    // bold or blink was on must not wrap into a different colour.
    int attr = screen_.text_attr();
    if (state_.blinkOn) attr &= ~0x80;
    if (state_.boldOn) attr &= ~0x08;
    int fg = attr & 0x0F;
    int bg = attr >> 4;
    bool bold = state_.boldOn;
    bool blink = state_.blinkOn;
    // One pass over the parameters: each ends at a semicolon or the end, and
    // one with anything but digits in it is no number.
    int value = 0;
    bool number = true;
    const auto apply = [&] {
      if (!number) return;
      if (value == 0) {
        fg = 7, bg = 0, bold = false, blink = false;
      } else if (value == 1) {
        bold = true;
      } else if (value == 4) {
        fg = 4;
      } else if (value == 5) {
        blink = true;
      } else if (value == 7) {
        fg = 0, bg = 7, bold = false, blink = false;
      } else if (value == 8) {
        fg = 0, bg = 0, bold = false, blink = false;
      } else if (value >= 30 && value <= 37) {
        fg = kPcColourOf[value - 30];
      } else if (value >= 40 && value <= 47) {
        bg = kPcColourOf[value - 40];
      }
    };
    for (const char c : params) {
      if (c == ';') {
        apply();
        value = 0;
        number = true;
      } else if (c >= '0' && c <= '9') {
        value = std::min(kLargestParameter, value * 10 + (c - '0'));
      } else {
        number = false;
      }
    }
    apply();
    state_.boldOn = bold;
    state_.blinkOn = blink;
    screen_.SetTextAttr(
        static_cast<std::uint8_t>(((bg << 4) + fg + (bold ? 8 : 0) + (blink ? 128 : 0)) & 0xFF));
  }

  platform::Screen& screen_;
  DoorIoState& state_;
  bool drops_bells_ = false;
};

}  // namespace

void InterpretAnsi(platform::Screen& screen, std::string_view text, DoorIoState& state) {
  Interpreter(screen, state).Run(text);
}

}  // namespace vel::doorio
