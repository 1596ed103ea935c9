#pragma once
// The door's own message editor, for a door without an external one: a plain
// line editor on both screens that needs nothing of the caller's terminal
// but backspace (so it works with and without ANSI). Lines are typed one
// after another and wrap by whole words at the screen width; commands stand
// on a line of their own: /S saves, /A aborts, /L lists, /? shows the help.

#include <cstddef>
#include <string>
#include <string_view>

namespace vel::door {

struct DoorContext;

inline constexpr std::size_t kEditorMaxLines = 99;
// The line number prompt "NN: " and the text after it stay within 79
// columns, so no terminal wraps on its own.
inline constexpr std::size_t kEditorPromptWidth = 4;
inline constexpr std::size_t kEditorLineWidth = 79 - kEditorPromptWidth;

// A line that has grown one character past the width: what stays on it and
// what goes on to the next line (the last word when the line has a blank
// before it, else only the last character).
struct WrappedLine {
  std::string kept;
  std::string carried;
};
WrappedLine WrapLine(std::string_view line);

// Runs the editor for a message to `receiver` about `subject`. True when the
// caller saved: the text is then in the message text file of the current
// directory (CR LF line ends). An abort writes nothing.
bool EditMessage(DoorContext& door, std::string_view receiver, std::string_view subject);

}  // namespace vel::door
