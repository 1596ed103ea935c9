#include "platform/Screen.h"

#include <gtest/gtest.h>

namespace vel::platform {
namespace {

TEST(Screen, WritesWrapAndScrollInsideTheWindow) {
  Screen screen;
  screen.Window(1, 1, 4, 2);
  screen.Write("abcdefghij");
  EXPECT_EQ(screen.RowText(1).substr(0, 4), "efgh");
  EXPECT_EQ(screen.RowText(2).substr(0, 4), "ij  ");
  EXPECT_EQ(screen.WhereX(), 3);
  EXPECT_EQ(screen.WhereY(), 2);
  EXPECT_EQ(screen.RowText(1).substr(4, 2), "  ");
}

TEST(Screen, ControlCharactersActAsOnAConsole) {
  Screen screen;
  screen.Write("ab\rX\nY\b\bZ");
  EXPECT_EQ(screen.RowText(1).substr(0, 2), "Xb");
  EXPECT_EQ(screen.RowText(2).substr(0, 3), "ZY ");  // LF keeps the column
}

TEST(Screen, ColoursKeepTheOtherHalfOfTheAttribute) {
  Screen screen;
  screen.TextBackground(1);
  screen.TextColor(14);
  EXPECT_EQ(screen.text_attr(), 0x1E);
  screen.TextColor(14 + 16);
  EXPECT_EQ(screen.text_attr(), 0x9E);
  screen.TextBackground(4);
  EXPECT_EQ(screen.text_attr(), 0xCE);
}

}  // namespace
}  // namespace vel::platform
