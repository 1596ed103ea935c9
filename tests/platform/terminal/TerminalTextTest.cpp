#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/TerminalText.h"
#include "tests/support/TerminalControls.h"

namespace vel::platform::terminal {
namespace {

using platform::testing::FirstTerminalControl;

struct Case {
  std::string input;
  std::string expected;
};

// A caller's name as a hostile caller chooses it at sign-up: set the title,
// write the clipboard, make the terminal answer into the shell.
const std::string kHostileName = "Eve\x1B]0;x\x07\x1B]52;c;aGk=\x07\x1B[6n\x9B";

// The judge the process tests use too: it must see each way a text can act
// on a terminal, and pass printable text of any script.
TEST(TerminalControls, TheJudgeSeesWhatATerminalActsOn) {
  struct Judged {
    std::string text;
    std::optional<std::size_t> first;
  };
  const std::vector<Judged> cases = {
      {"plain text\nK\xC3\xB6ln \xE2\x86\x90 \xF0\x9F\x98\x80\n", std::nullopt},
      {"ab\x1B[6n", 2},
      {"a\x07", 1},
      {"a\r\n", 1},
      {"\x7F", 0},
      {"ab\xC2\x9B", 2},
      {"ab\x9B", 2},
      {"ab\xE2\x86", 3},
  };
  for (const Judged& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FirstTerminalControl(c.text), c.first);
  }
}

TEST(Cp437TerminalText, ControlCodesShowAsTheGlyphsThePcDrew) {
  const std::vector<Case> cases = {
      {"John Smith", "John Smith"},
      {"\x1B]0;x\x07", "\u2190]0;x\u2022"},
      {"\x1B]52;c;aGk=\x07", "\u2190]52;c;aGk=\u2022"},
      {"\x1B[6n", "\u2190[6n"},
      // 0x80-0x9F are letters and signs in code page 437, never C1 controls.
      {"\x9B\x80\x81\x9F", "\u00A2\u00C7\u00FC\u0192"},
      {"J\x81rgen Gro\xE1", "J\u00FCrgen Gro\u00DF"},
      {std::string("a\0b", 3), "a b"},
      {"\r\n\t\x7F", "\u266A\u25D9\u25CB\u2302"},
      {"\xFF", " "},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Cp437TerminalText(c.input), c.expected);
  }
}

TEST(Cp437TerminalText, NoByteOfTheCodePageGivesATerminalControl) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  const std::string text = Cp437TerminalText(every_byte);
  EXPECT_EQ(FirstTerminalControl(text), std::nullopt) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(FirstTerminalControl(Cp437TerminalText(kHostileName)), std::nullopt);
}

TEST(Utf8TerminalText, ControlsAndBrokenBytesShowEscaped) {
  const std::vector<Case> cases = {
      {"/home/bbs/run/node1.sock", "/home/bbs/run/node1.sock"},
      {"C:\\RA\\VELMORA.LOG", "C:\\RA\\VELMORA.LOG"},
      {"/tmp/a\x1B]0;x\x07", "/tmp/a\\x1B]0;x\\x07"},
      {"run\x1B[6n", "run\\x1B[6n"},
      {"K\xC3\xB6ln \xE2\x86\x90 \xF0\x9F\x98\x80 \xC2\xA0",
       "K\xC3\xB6ln \xE2\x86\x90 \xF0\x9F\x98\x80 \xC2\xA0"},
      // C1 controls: as UTF-8 characters and as raw bytes an 8-bit terminal reads.
      {"a\xC2\x9B"
       "6n",
       "a\\xC2\\x9B6n"},
      {"a\xC2\x85", "a\\xC2\\x85"},
      {"a\x9B"
       "6n",
       "a\\x9B6n"},
      {"\x7F", "\\x7F"},
      {"line\nnext\r", "line\\x0Anext\\x0D"},
      // Not UTF-8: cut short, overlong, a surrogate, past U+10FFFF.
      {"ab\xC3", "ab\\xC3"},
      {"\xE2\x86x", "\\xE2\\x86x"},
      {"\xC0\xAF", "\\xC0\\xAF"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"\xFF", "\\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string text = Utf8TerminalText(c.input);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(FirstTerminalControl(text), std::nullopt) << text;
  }
}

TEST(Utf8TerminalText, ATextOfLinesKeepsItsLineEnds) {
  EXPECT_EQ(Utf8TerminalLines("No door in /run/\x1B]0;x\x07\nSet VELMORA_CONSOLE_DIR\n"),
            "No door in /run/\\x1B]0;x\\x07\nSet VELMORA_CONSOLE_DIR\n");
  EXPECT_EQ(Utf8TerminalLines("a\r\nb"), "a\\x0D\nb");
}

TEST(Cp437WithoutControls, ControlCodesBecomeQuestionMarksAndTheCodePageStays) {
  const std::vector<Case> cases = {
      {kHostileName, "Eve?]0;x??]52;c;aGk=??[6n\x9B"},
      {"J\x81rgen Gro\xE1 \xDB\xFE\xFF", "J\x81rgen Gro\xE1 \xDB\xFE\xFF"},
      {"one\r\nforged line", "one??forged line"},
      {std::string("\0\x7F", 2), "??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Cp437WithoutControls(c.input), c.expected);
  }
}

}  // namespace
}  // namespace vel::platform::terminal
