/*
 * Writes text to a Screen with a PlainTextRenderer attached and compares the bytes its callback
 * receives with the expected plain UTF-8 text. Rendered joins all callback output for the table
 * cases, while the other two tests attach the renderer themselves to see at which moment lines go
 * out. In each case the renderer is attached before the first write and removed while both it and
 * the screen still exist.
 */
#include "platform/terminal/PlainTextRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Screen.h"

namespace vel::platform::terminal {
namespace {

// What the screen's console output leaves in a file, given the program's
// writes. Each write is a sequence of (colour, text) steps.
struct Step {
  int colour;
  std::string text;
};

std::string Rendered(const std::vector<Step>& steps, bool then_full_screen = false) {
  std::string out;
  {
    // The callback appends to out by reference, so out is declared outside the block and returned
    // only after renderer and screen are gone. A last line without a line end is therefore
    // included.
    PlainTextRenderer renderer([&](std::string_view bytes) { out.append(bytes); });
    Screen screen;
    screen.AddRenderer(renderer);
    for (const Step& step : steps) {
      screen.TextColor(step.colour);
      screen.Write(step.text);
    }
    if (then_full_screen) {
      screen.BeginFullScreen();
      screen.Write("after the session screen began\r\n");
    }
    // No expected text contains these cells: direct drawing must leave no trace, whether or not
    // the full screen began.
    screen.PutText(1, 1, "direct cells", 0x1F);
    screen.RemoveRenderer(renderer);
  }
  return out;
}

TEST(PlainTextRenderer, ConsoleOutputAsPlainText) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string expected;
    bool then_full_screen = false;
  };
  // CR and backspace only move the write position, and later characters replace what is there:
  // "ab" and two backspaces lead back to column 0, Z replaces a, and b stays, giving "Zb".
  const Case cases[] = {
      {"colours leave no codes", {{14, "Yellow"}, {7, " grey\r\n"}, {11, "cyan\r\n"}}, "Yellow grey\ncyan\n"},
      {"code page 437 as UTF-8",
       {{7, "\372 Error \333\304\r\n"}},
       "\xc2\xb7 Error \xe2\x96\x88\xe2\x94\x80\n"},
      {"CR overwrites the line's start", {{7, "abc\rX\r\n"}}, "Xbc\n"},
      {"backspace overwrites", {{7, "ab\b\bZ\r\n"}}, "Zb\n"},
      {"a spinning marker leaves its last state", {{7, "Playing |\b/\b-\b\\\b \r\n"}}, "Playing  \n"},
      {"backspace at the line's start stays there", {{7, "\b\bok\r\n"}}, "ok\n"},
      {"the bell makes no mark", {{7, "\a\xfe\a\r\n"}}, "\xe2\x96\xa0\n"},
      {"LF alone starts the next line at its start", {{7, "one\ntwo\r\n"}}, "one\ntwo\n"},
      {"empty lines stay", {{7, "\r\n\r\nx\r\n"}}, "\n\nx\n"},
      {"an unfinished last line goes out at the end", {{7, "a\r\nno end"}}, "a\nno end"},
      {"the session screen ends console output", {{7, "start-up\r\npartial"}}, "start-up\npartial", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rendered(c.steps, c.then_full_screen), c.expected);
  }
}

TEST(PlainTextRenderer, LinesGoOutWhenTheyEnd) {
  std::vector<std::string> writes;
  PlainTextRenderer renderer([&](std::string_view bytes) { writes.emplace_back(bytes); });
  Screen screen;
  screen.AddRenderer(renderer);
  screen.Write("first\r\nsec");
  EXPECT_EQ(writes, std::vector<std::string>{"first\n"});
  screen.Write("ond\r\n");
  EXPECT_EQ(writes, (std::vector<std::string>{"first\n", "second\n"}));
  screen.RemoveRenderer(renderer);
}

TEST(PlainTextRenderer, OutputWithoutLineEndsIsCutIntoBoundedLines) {
  std::string out;
  {
    PlainTextRenderer renderer([&](std::string_view bytes) { out.append(bytes); });
    Screen screen;
    screen.AddRenderer(renderer);
    screen.Write(std::string(PlainTextRenderer::kMaxLineChars * 2 + 5, 'x'));
    // Two full lines have gone out, each with an added newline; the remaining five characters are
    // still held back.
    EXPECT_EQ(out.size(), 2 * (PlainTextRenderer::kMaxLineChars + 1));
    screen.RemoveRenderer(renderer);
  }
  const std::string line(PlainTextRenderer::kMaxLineChars, 'x');
  // The held five characters follow without a newline once the renderer is removed and destroyed.
  EXPECT_EQ(out, line + "\n" + line + "\n" + "xxxxx");
}

}  // namespace
}  // namespace vel::platform::terminal
