#pragma once
// Which character set the SysOp's terminal is written in. The locale says
// it, but a BBS machine often has no locale set (a service's environment),
// or names a UTF-8 locale that is not installed; the terminal itself still
// takes UTF-8 then, and drawing in plain ASCII would lose every box.

#include <string_view>

namespace vel::platform {
class Environment;
}

namespace vel::platform::terminal {

// Whether the terminal takes UTF-8, given the character set of the locale
// the environment chose (`codeset`, "UTF-8" or another): VELMORA_UTF8 (1 or
// 0) first; then a UTF-8 locale; then a locale name that says UTF-8 (the
// locale need not be installed here); a locale that names another set (a
// Latin-1 one) is believed. A locale that says nothing of the terminal
// (unset, C, POSIX) leaves it to the terminal type: tmux always takes UTF-8.
bool TerminalTakesUtf8(const Environment& env, std::string_view codeset);

// Sets the character classes (LC_CTYPE) from the environment and, where the
// terminal takes UTF-8 but that locale is not a UTF-8 one, to C.UTF-8, so
// that the drawing speaks the terminal's set (to C where VELMORA_UTF8=0
// says a terminal in a UTF-8 locale takes none). Where no UTF-8 locale exists
// the locale's own set stays, and the drawing takes the terminal's
// line-drawing set and ASCII stand-ins for what that set lacks.
void SetTerminalLocale(const Environment& env);

}  // namespace vel::platform::terminal
