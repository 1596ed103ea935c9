/*
 * Covers the choice of character set for text held in code page 437. One part decides from the
 * environment and the codeset name whether a terminal takes UTF-8; the others check what replaces
 * a glyph that cannot be shown, by ASCII, by line drawing letter or by the locale's own set. The
 * last test changes the process-wide locale and environment, so it has to put the locale back on
 * each way out after its conversions.
 */
#include "platform/terminal/TerminalCharset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/terminal/Cp437Substitutes.h"
#include "platform/testing/TempDirectory.h"
#include "tests/support/ShellOutput.h"

namespace vel::platform::terminal {
namespace {

TEST(TerminalCharset, WhetherTheTerminalTakesUtf8) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    // ANSI_X3.4-1968 is glibc's name for plain ASCII, the set in force while no other locale has
    // been activated.
    const char* codeset;
    bool utf8;
  };
  // VELMORA_UTF8 outranks everything else. Next comes a locale that names a character set, even
  // where the codeset says ASCII because that locale is not installed. Only with no locale, an
  // empty one, C or POSIX do TMUX and TERM decide, and a bare xterm is not enough.
  const std::vector<Case> cases = {
      {"a UTF-8 locale", {{"LANG", "C.UTF-8"}}, "UTF-8", true},
      {"a UTF-8 locale not installed here", {{"LANG", "de_DE.UTF-8"}}, "ANSI_X3.4-1968", true},
      {"written utf8", {{"LC_CTYPE", "en_US.utf8"}}, "ANSI_X3.4-1968", true},
      {"LC_ALL over LANG", {{"LC_ALL", "de_DE.ISO-8859-1"}, {"LANG", "de_DE.UTF-8"}}, "ISO-8859-1", false},
      {"a Latin-1 locale, even in tmux",
       {{"LANG", "de_DE.ISO-8859-1"}, {"TMUX", "/tmp/t,1,0"}},
       "ISO-8859-1",
       false},
      {"no locale, no known terminal", {{"TERM", "xterm"}}, "ANSI_X3.4-1968", false},
      {"no locale in tmux", {{"TERM", "screen"}, {"TMUX", "/tmp/t,1,0"}}, "ANSI_X3.4-1968", true},
      {"C locale, tmux terminal type", {{"LANG", "C"}, {"TERM", "tmux-256color"}}, "ANSI_X3.4-1968", true},
      {"POSIX locale, foot", {{"LC_ALL", "POSIX"}, {"TERM", "foot"}}, "ANSI_X3.4-1968", true},
      {"an empty LANG is no locale", {{"LANG", ""}, {"TERM", "alacritty"}}, "ANSI_X3.4-1968", true},
      {"told so", {{"VELMORA_UTF8", "1"}, {"TERM", "linux"}}, "ANSI_X3.4-1968", true},
      {"told otherwise", {{"VELMORA_UTF8", "0"}, {"LANG", "C.UTF-8"}}, "UTF-8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TerminalTakesUtf8(MapEnvironment(c.env), c.codeset), c.utf8);
  }
}

TEST(TerminalCharset, SubstitutesKeepEveryGlyphVisible) {
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char ascii = Cp437AsciiSubstitute(static_cast<std::uint8_t>(byte));
    // 0xFF is the no-break space of code page 437, so a blank is the right substitute; any other
    // blank would hide a glyph.
    if (byte == 0xFF) {
      EXPECT_EQ(ascii, ' ');
    } else if (byte != ' ') {
      EXPECT_TRUE(ascii > ' ' && ascii < 0x7F);
    }
  }
  struct Case {
    std::uint8_t byte;
    char ascii;
    char line_drawing;
  };
  // The letters belong to the DEC line drawing set, which has single lines only, so 0xC4 and 0xCD
  // both become 'q'. A 0 means the byte has no such letter.
  const std::vector<Case> cases = {
      {0xC4, '-', 'q'}, {0xCD, '=', 'q'}, {0xBA, '|', 'x'}, {0xC9, '+', 'l'}, {0xBB, '+', 'k'},
      {0xC8, '+', 'm'}, {0xBC, '+', 'j'}, {0xCC, '+', 't'}, {0xB9, '+', 'u'}, {0xCA, '+', 'v'},
      {0xCB, '+', 'w'}, {0xCE, '+', 'n'}, {0xDB, '#', '0'}, {0xB1, ':', 'a'}, {0xFA, '.', '~'},
      {0x82, 'e', 0},   {0xE1, 'B', 0},   {'A', 'A', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp437AsciiSubstitute(c.byte), c.ascii);
    EXPECT_EQ(Cp437LineDrawingLetter(c.byte), c.line_drawing);
  }
}

// The console text in the locale's own set: ASCII in the C locale; in a
// Latin-1 one its letters as Latin-1 bytes and the rest as ASCII.
TEST(TerminalCharset, ConsoleTextInTheLocalesSet) {
  // Copied into a string, because a later setlocale call may overwrite the buffer it returns.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  auto text = [](std::string_view cp437) {
    std::string out;
    for (const char c : cp437) AppendInLocale(out, static_cast<std::uint8_t>(c));
    return out;
  };
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  // 0x81 is u with diaeresis, which ASCII can only show as 'u'.
  EXPECT_EQ(text("<\xC4> J\x81rgen \xFA\x01"), "<-> Jurgen .o");
  EXPECT_FALSE(LocaleHasCharacter(U'\u00FC'));

  const platform::testing::TempDirectory locales;
  // The shell prints "made" only if localedef succeeded, so the output doubles as the success
  // check.
  const std::string made =
      platform::testing::ShellOutput("localedef -i de_DE -f ISO-8859-1 '" + locales.path() +
                                     "/de_DE.ISO-8859-1' >/dev/null 2>&1 && echo made");
  if (made != "made\n") {
    std::setlocale(LC_CTYPE, before.c_str());
    GTEST_SKIP() << "no Latin-1 locale can be made here (localedef, package locales)";
  }
  // glibc searches LOCPATH for locales, so it must be set before the setlocale call that wants the
  // new one.
  setenv("LOCPATH", locales.path().c_str(), 1);
  // The result is kept and checked last: an ASSERT here would return early and leave LOCPATH and
  // the locale changed for later tests.
  const bool latin1 = std::setlocale(LC_CTYPE, "de_DE.ISO-8859-1") != nullptr;
  if (latin1) {
    EXPECT_TRUE(LocaleHasCharacter(U'\u00FC'));
    EXPECT_EQ(text("<\xC4> J\x81rgen \xFA\x01"), "<-> J\xFCrgen \xB7o");
  }
  std::setlocale(LC_CTYPE, before.c_str());
  unsetenv("LOCPATH");
  EXPECT_TRUE(latin1);
}

}  // namespace
}  // namespace vel::platform::terminal
