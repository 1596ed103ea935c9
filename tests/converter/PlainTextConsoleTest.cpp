/*
 * Checks that screen output sent through PlainTextConsole reaches a stream as bare UTF-8 lines.
 */
#include "converter/PlainTextConsole.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/ConsoleHelpers.h"

namespace vel::converter {
namespace {

TEST(PlainTextConsole, WritesTheTextOfTheLinesWithoutColoursOrCarriageReturns) {
  std::ostringstream out;
  PlainTextConsole console(out);
  platform::Screen screen;
  screen.set_renderer(&console);
  WriteClassColoured(screen, "Velmora.Cfg Not Found..");
  screen.Write("\r\n");
  // Bell and backspace vanish, while 0xCD and 0x10 become the characters U+2550 and U+25BA.
  screen.Write("\a\b\xCD\x10");
  screen.WriteLine("");
  EXPECT_EQ(out.str(), "Velmora.Cfg Not Found..\n\u2550\u25BA\n");
}

}  // namespace
}  // namespace vel::converter
