#include "common/LineEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/LocalKeyWait.h"
#include "platform/testing/TestHost.h"

namespace vel {
namespace {

using platform::testing::TestHost;
namespace scan = platform::scan;

// Key codes above 255 stand for an extended key: 0, then (code - 256).
constexpr int Ext(std::uint8_t scan_code) { return 256 + scan_code; }
constexpr int kLeft = Ext(scan::kLeft);
constexpr int kRight = Ext(scan::kRight);
constexpr int kHome = Ext(scan::kHome);
constexpr int kEnd = Ext(scan::kEnd);
constexpr int kDel = Ext(scan::kDel);
constexpr int kBs = 8;
constexpr int kCtrlY = 25;
constexpr int kEnterKey = 13;
constexpr int kEsc = 27;

constexpr int kFieldX = 5;
constexpr int kFieldY = 3;

// An expected_field wider than the maximum also checks the cell after the field: with maximum 1,
// "a " shows that no filler was drawn there.
struct Case {
  const char* name;
  std::string initial;
  std::size_t maximum;
  std::vector<int> keys;
  std::string expected_text;
  EditEnd expected_end;
  std::string expected_field;  // the screen from the field's start, as wide as `expected_field`
  std::uint8_t echo = 0;
};

// Codes above 127 belong in `then`, as ints; from `text` they would turn negative where char is
// signed.
std::vector<int> Typed(std::string_view text, std::vector<int> then) {
  std::vector<int> keys(text.begin(), text.end());
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

TEST(LineEditor, Keys) {
  const Case cases[] = {
      {"typing into an empty field", "", 6, Typed("abc", {kEnterKey}), "abc", EditEnd::kEnter, "abc..."},
      {"maximum 1 ignores a second character", "", 1, Typed("ab", {kEnterKey}), "a", EditEnd::kEnter, "a "},
      {"Ctrl-Y empties the field", "", 1, Typed("x", {kCtrlY, kEnterKey}), "", EditEnd::kEnter, ". "},
      {"ESC keeps the old text", "old", 6, Typed("new", {kEsc}), "old", EditEnd::kEscape, "oldnew"},
      {"Del on a full field makes room again",
       "abc",
       3,
       {kHome, kDel, 'x', kEnterKey},
       "xbc",
       EditEnd::kEnter,
       "xbc "},
      {"Backspace at the start does nothing",
       "ab",
       4,
       {kHome, kBs, kEnterKey},
       "ab",
       EditEnd::kEnter,
       "ab.."},
      {"Backspace refills the freed cell",
       "abcd",
       4,
       {kLeft, kLeft, kBs, kEnterKey},
       "acd",
       EditEnd::kEnter,
       "acd."},
      {"insert in the middle", "ac", 4, Typed("", {kLeft, 'b', kEnterKey}), "abc", EditEnd::kEnter, "abc."},
      {"cursor stays within the text",
       "ab",
       6,
       {kLeft, kLeft, kLeft, 'x', kEnd, kRight, 'y', kEnterKey},
       "xaby",
       EditEnd::kEnter,
       "xaby.."},
      {"Home then End", "ab", 4, {kHome, kEnd, 'c', kEnterKey}, "abc", EditEnd::kEnter, "abc."},
      {"Del at the end does nothing", "ab", 4, {kDel, kEnterKey}, "ab", EditEnd::kEnter, "ab.."},
      {"control codes, Tab and other extended keys are ignored",
       "a",
       4,
       {9, 1, 7, 10, 12, 14, 24, 26, Ext(scan::kF1), Ext(scan::kUp), Ext(scan::kIns), kEnterKey},
       "a",
       EditEnd::kEnter,
       "a..."},
      {"codes from 28 up are typed",
       "",
       4,
       {28, 127, 0x81, kEnterKey},
       "\x1c\x7f\x81",
       EditEnd::kEnter,
       "\x1c\x7f\x81."},
      {"echo hides the text", "pw", 5, Typed("d", {kEnterKey}), "pwd", EditEnd::kEnter, "***..", '*'},
      {"a text longer than the field can only shrink", "abcdef", 3, Typed("x", {kBs, kEnterKey}), "abcde",
       EditEnd::kEnter, "abcde."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost t;
    for (int key : c.keys) {
      if (key > 255) {
        t.keyboard().Extended(static_cast<std::uint8_t>(key - 256));
      } else {
        t.keyboard().Key(static_cast<std::uint8_t>(key));
      }
    }
    t.screen().TextBackground(1);
    t.screen().GotoXY(kFieldX, kFieldY);
    std::string text = c.initial;
    const LineEditorField field{'.', c.maximum, 14, 8, c.echo};
    EXPECT_EQ(LineEditor(
                  t.screen(), [&t] { return LocalKeyWait(t.keyboard(), t.waiter()).Next(); }, text, field),
              c.expected_end);
    EXPECT_EQ(text, c.expected_text);
    EXPECT_EQ(t.screen().RowText(kFieldY).substr(kFieldX - 1, c.expected_field.size()), c.expected_field);
    EXPECT_EQ(t.keyboard().pending(), 0u);
    EXPECT_EQ(t.screen().text_attr() >> 4, 0) << "background back to black";
  }
}

TEST(LineEditor, ColoursAndCursor) {
  TestHost t;
  t.keyboard().Type("ab").Extended(scan::kLeft);
  t.screen().GotoXY(kFieldX, kFieldY);
  std::string text;
  const LineEditorField field{'.', 4, 14, 8, 0};
  // The script ends with the cursor on the "b": the editor still waits.
  EXPECT_THROW(LineEditor(
                   t.screen(), [&t] { return LocalKeyWait(t.keyboard(), t.waiter()).Next(); }, text, field),
               platform::testing::ScriptExhausted);
  EXPECT_EQ(t.screen().At(kFieldX, kFieldY).attr & 0x0F, 14);
  EXPECT_EQ(t.screen().At(kFieldX + 2, kFieldY).attr & 0x0F, 8);
  EXPECT_EQ(t.screen().WhereX(), kFieldX + 1);
  EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace vel
