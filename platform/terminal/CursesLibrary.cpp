/*
 * Opens ncursesw at run time and fills a CursesLibrary with the addresses of its functions and
 * variables. Load gives back a complete set or nothing, so a caller need not test single members.
 * The addresses stay good after the handle is closed because the library is never unmapped.
 */
#include "platform/terminal/CursesLibrary.h"

#include <dlfcn.h>

namespace vel::platform::terminal {
namespace {

// The library of the interface the renderer is built against.
static_assert(NCURSES_VERSION_MAJOR == 6, "the library's name follows the interface's major version");
// Change this together with the assertion above: the member types come from curses.h, and a
// library of another major version may not match them.
constexpr const char* kLibraryName = "libncursesw.so.6";

template <typename Pointer>
bool Find(void* library, const char* name, Pointer& into) {
  // Pointer is deduced from the member, so nothing checks that the name fits it. For a variable
  // such as LINES, dlsym gives its address, which is why those members are read through a pointer
  // and show later changes.
  into = reinterpret_cast<Pointer>(dlsym(library, name));
  return into != nullptr;
}

}  // namespace

// The library stays loaded for the rest of the run: curses leaves signal
// handlers of its own behind, which must not point into unmapped code.
std::optional<CursesLibrary> CursesLibrary::Load() {
  // RTLD_NOW makes an unresolved function fail here, where it can be reported, and not in the
  // middle of drawing.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) return std::nullopt;
  CursesLibrary c;
  // The chain stops at the first missing name and leaves the later members null.
  const bool found = Find(library, "newterm", c.newterm) && Find(library, "set_term", c.set_term) &&
                     Find(library, "delscreen", c.delscreen) && Find(library, "noecho", c.noecho) &&
                     Find(library, "nonl", c.nonl) && Find(library, "intrflush", c.intrflush) &&
                     Find(library, "keypad", c.keypad) && Find(library, "scrollok", c.scrollok) &&
                     Find(library, "typeahead", c.typeahead) && Find(library, "has_colors", c.has_colors) &&
                     Find(library, "start_color", c.start_color) && Find(library, "clearok", c.clearok) &&
                     Find(library, "endwin", c.endwin) && Find(library, "beep", c.beep) &&
                     Find(library, "init_extended_pair", c.init_extended_pair) &&
                     Find(library, "wattrset", c.wattrset) && Find(library, "mvwaddnstr", c.mvwaddnstr) &&
                     Find(library, "wclrtoeol", c.wclrtoeol) && Find(library, "setcchar", c.setcchar) &&
                     Find(library, "mvwadd_wch", c.mvwadd_wch) && Find(library, "resizeterm", c.resizeterm) &&
                     Find(library, "werase", c.werase) && Find(library, "curs_set", c.curs_set) &&
                     Find(library, "wmove", c.wmove) && Find(library, "wnoutrefresh", c.wnoutrefresh) &&
                     Find(library, "doupdate", c.doupdate) && Find(library, "stdscr", c.stdscr_at) &&
                     Find(library, "curscr", c.curscr_at) && Find(library, "COLORS", c.colours_at) &&
                     Find(library, "COLOR_PAIRS", c.colour_pairs_at) && Find(library, "LINES", c.lines_at) &&
                     Find(library, "COLS", c.columns_at);
  // The reference goes; the library itself stays (RTLD_NODELETE).
  dlclose(library);
  // Tested after dlclose so that both outcomes give up the handle.
  if (!found) return std::nullopt;
  return c;
}

}  // namespace vel::platform::terminal
