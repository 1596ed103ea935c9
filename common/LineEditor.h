#pragma once
// The one-line field editor of every program: edits a text in place on the
// local console, reading the local keyboard, until Enter or ESC.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Keyboard.h"
#include "platform/Screen.h"
#include "platform/Waiter.h"

namespace vel {

struct LineEditorField {
  std::uint8_t fill = ' ';  // shown in the free cells of the field
  std::size_t maximum = 0;  // characters the text may reach by typing
  int text_colour = 15;     // foreground colours; the background is the caller's
  int fill_colour = 7;
  std::uint8_t echo = 0;  // 0 shows the text; '*' hides a password
};

enum class EditEnd { kEnter, kEscape };

// The field starts at the cursor. Enter stores the edited text in `text`; ESC
// leaves it as it was. Either way the background ends black. A text already
// longer than the maximum is shown whole and can only be shortened.
EditEnd LineEditor(platform::Screen& screen, platform::Keyboard& keyboard, platform::Waiter& waiter, std::string& text,
                   const LineEditorField& field);

// Where the editor's keys come from: the next key of the local keyboard as
// one event. A program whose key waits watch more than the keyboard (the
// door's caller's line and the BBS's end request) gives its own; it may end
// the edit by throwing, and `text` then stays as it was.
using NextKeyEvent = std::function<platform::KeyEvent()>;
EditEnd LineEditor(platform::Screen& screen, const NextKeyEvent& next_key, std::string& text,
                   const LineEditorField& field);

}  // namespace vel
