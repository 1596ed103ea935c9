#pragma once
// Text for a terminal that does not pass through the screen's renderers: a
// listing, a message on standard output or standard error, a command's
// arguments. None of it may act on the terminal that shows it, so it holds
// no C0 or C1 control character and no DEL: a caller's name could otherwise
// set the window title, write the clipboard (OSC 52) or make the terminal
// type an answer into the SysOp's shell (CSI 6n).

#include <string>
#include <string_view>

namespace vel::platform::terminal {

// Code page 437 bytes (a caller's name, a page reason, the door's own texts)
// in UTF-8 as the PC showed them: every byte as its glyph, the control codes
// 1-31 and 127 too (ESC as U+2190). The result holds no byte below 0x20 and
// no U+0080-U+009F (code page 437's 0x80-0x9F are letters).
std::string Cp437TerminalText(std::string_view cp437);

// UTF-8 from outside (a path, an environment value, a system's reason):
// printable characters as they are; every byte of a control character (C0,
// DEL, C1 as U+0080-U+009F) and every byte that is not valid UTF-8 as \xHH,
// so that the SysOp sees which byte it is and can find the file or setting
// that holds it. A newline too: Utf8TerminalLines keeps line ends.
std::string Utf8TerminalText(std::string_view utf8);
// The same for a text of lines: each "\n" stays the line end it is.
std::string Utf8TerminalLines(std::string_view utf8);

// Code page 437 text that stays in the code page (the activity log): every
// control code (0-31, 127) as "?", every other byte as it is.
std::string Cp437WithoutControls(std::string_view cp437);

}  // namespace vel::platform::terminal
