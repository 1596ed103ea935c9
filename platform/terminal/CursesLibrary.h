#pragma once
// ncursesw, loaded when a curses renderer starts rather than with the
// program: a door that shows no local screen (a BBS's headless door, one
// process per caller) never maps it or its terminfo library. The functions
// the renderer calls, found once; curses' own macros are off, so that they
// are named here like any member. Include it last: curses.h defines words
// that other headers use.

#define NCURSES_NOMACROS
#include <curses.h>

#include <optional>

namespace vel::platform::terminal {

struct CursesLibrary {
  // Nothing when the library or one of its functions is missing.
  static std::optional<CursesLibrary> Load();

  WINDOW* Stdscr() const { return *stdscr_at; }
  WINDOW* Curscr() const { return *curscr_at; }
  int Colours() const { return *colours_at; }
  int ColourPairs() const { return *colour_pairs_at; }
  int Lines() const { return *lines_at; }
  int Columns() const { return *columns_at; }

  decltype(&::newterm) newterm = nullptr;
  decltype(&::set_term) set_term = nullptr;
  decltype(&::delscreen) delscreen = nullptr;
  decltype(&::noecho) noecho = nullptr;
  decltype(&::nonl) nonl = nullptr;
  decltype(&::intrflush) intrflush = nullptr;
  decltype(&::keypad) keypad = nullptr;
  decltype(&::scrollok) scrollok = nullptr;
  decltype(&::typeahead) typeahead = nullptr;
  decltype(&::has_colors) has_colors = nullptr;
  decltype(&::start_color) start_color = nullptr;
  decltype(&::clearok) clearok = nullptr;
  decltype(&::endwin) endwin = nullptr;
  decltype(&::beep) beep = nullptr;
  decltype(&::init_extended_pair) init_extended_pair = nullptr;
  decltype(&::wattrset) wattrset = nullptr;
  decltype(&::mvwaddnstr) mvwaddnstr = nullptr;
  decltype(&::wclrtoeol) wclrtoeol = nullptr;
  decltype(&::setcchar) setcchar = nullptr;
  decltype(&::mvwadd_wch) mvwadd_wch = nullptr;
  decltype(&::resizeterm) resizeterm = nullptr;
  decltype(&::werase) werase = nullptr;
  decltype(&::curs_set) curs_set = nullptr;
  decltype(&::wmove) wmove = nullptr;
  decltype(&::wnoutrefresh) wnoutrefresh = nullptr;
  decltype(&::doupdate) doupdate = nullptr;

  WINDOW** stdscr_at = nullptr;
  WINDOW** curscr_at = nullptr;
  int* colours_at = nullptr;
  int* colour_pairs_at = nullptr;
  int* lines_at = nullptr;
  int* columns_at = nullptr;
};

}  // namespace vel::platform::terminal
