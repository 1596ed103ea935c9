#pragma once
// The one-line field editor of every program: edits a text in place on the
// local console, taking keys from the program's own wait, until Enter or ESC.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Keyboard.h"
#include "platform/Screen.h"

namespace vel {

struct LineEditorField {
  std::uint8_t fill = ' ';  // shown in the free cells of the field
  std::size_t maximum = 0;  // characters the text may reach by typing
  int text_colour = 15;     // foreground colours; the background is the caller's
  int fill_colour = 7;
  std::uint8_t echo = 0;  // 0 shows the text; '*' hides a password
};

enum class EditEnd { kEnter, kEscape };

// Where the editor's keys come from: the program's one key wait (the door's
// SysOp's key wait, VelConf's LocalKeyWait), each key as one event. It may
// end the edit by throwing, and `text` then stays as it was.
using NextKeyEvent = std::function<platform::KeyEvent()>;

// The field starts at the cursor. Enter stores the edited text in `text`; ESC
// leaves it as it was. Either way the background ends black. A text already
// longer than the maximum is shown whole and can only be shortened.
EditEnd LineEditor(platform::Screen& screen, const NextKeyEvent& next_key, std::string& text,
                   const LineEditorField& field);

}  // namespace vel
