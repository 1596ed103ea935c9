/*
 * Draws the fixed parts of the chat screens through door.io: the title, the borders of both
 * layouts, the owners' names and the key hints. The helpers set a colour before each piece of text
 * and write at the cursor, so the order of the writes decides where things land. DrawBorderRow
 * leaves the cursor just behind its right corner, and the vertical frame builds on that.
 */
#include "door/chat/ChatScreens.h"

#include <initializer_list>
#include <string>

#include "door/base/DoorContext.h"
#include "door/chat/ChatWait.h"

namespace vel::door::chat {
namespace {

// One short of the full 80, since filling the last column can make a terminal wrap to the next
// row.
constexpr int kBarWidth = 79;
constexpr int kHintColumn = 31;
constexpr int kMiddleBarRow = 13;
constexpr char kFullBlock = '\333';
constexpr char kUpperHalfBlock = '\337';

struct Run {
  int length;
  std::uint8_t colour;
};

void Put(DoorContext& door, std::uint8_t colour, std::string_view text) {
  door.io.SetColour(colour);
  door.io.Write(text);
}

// Corner, runs of the horizontal character, corner.
void DrawBorderRow(DoorContext& door, int row, int x, char left, std::uint8_t left_colour,
                   std::initializer_list<Run> runs, char right, std::uint8_t right_colour) {
  // In chatBorder, 0 and 1 are the upper corners, 2 and 3 the lower ones, 4 the horizontal line
  // and 5 the side.
  const char horizontal = door.config.chatBorder[4];
  door.io.GotoXY(x, row);
  Put(door, left_colour, std::string(1, left));
  for (const Run& run : runs)
    Put(door, run.colour, std::string(static_cast<std::size_t>(run.length), horizontal));
  Put(door, right_colour, std::string(1, right));
}

// The 24 blanks are as wide as the macro hint they replace, so the CTRL-W hint keeps its place. On
// row 24 the line fills 26 + 24 + 29 = 79 columns.
std::string CtrlLine(const DoorContext& door, std::string_view redraw) {
  return std::string(redraw) + (door.config.viewMacros ? " CTRL-L = Macro Listing " : std::string(24, ' ')) +
         "   CTRL-W = Clear Your Window";
}

}  // namespace

// Lights "CTRL", the key after a "-" and the first letter of a word; the rest is white. In "CTRL-U
// = User Help" that lights "CTRL", "U", and the "U" and "H" of the two words.
void WriteKeyHint(DoorContext& door, std::string_view text) {
  door.io.SetBackground(kBlue);
  bool word_start = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool ctrl = text.substr(i, 4) == "CTRL";
    if (ctrl) {
      Put(door, 0x10 | kLightBlue, "CTRL");
      // The loop's own step adds the fourth character, so the next one looked at is the "-".
      i += 3;
      word_start = false;
      continue;
    }
    const bool key_letter = i > 0 && text[i - 1] == '-';
    const bool lit = (word_start && c != ' ' && c != '=') || key_letter;
    Put(door, static_cast<std::uint8_t>(0x10 | (lit ? kLightBlue : kWhite)), std::string(1, c));
    word_start = c == ' ';
  }
}

void DrawTitle(DoorContext& door) {
  const std::string title = door.state.programName.str() + " v" + door.state.version.str();
  door.io.GotoXY(1, 1);
  Put(door, kWhiteOnBlue, std::string(kBarWidth, ' '));
  // Column 40 is the middle of the 79: a title of 17 characters starts at 40 - 8 = 32 and ends at
  // 48.
  door.io.GotoXY(static_cast<int>(40 - title.size() / 2), 1);
  Put(door, kWhiteOnBlue, title);
  door.io.SetColour(kWhite);
}

void DrawSplitBorders(DoorContext& door) {
  const auto& b = door.config.chatBorder;
  constexpr std::uint8_t B = kBlue;
  constexpr std::uint8_t L = kLightBlue;
  // The runs of a row must add up to 77, which with the two corners makes 79: here 9 + 25 + 26 +
  // 17. A changed run needs another one changed to match.
  DrawBorderRow(door, 2, 1, b[0], B, {{9, B}, {25, L}, {26, B}, {17, L}}, b[1], L);
  DrawBorderRow(door, 12, 1, b[2], L, {{13, L}, {26, B}, {5, L}, {33, B}}, b[3], B);
  DrawBorderRow(door, 14, 1, b[0], B,
                {{12, B}, {11, L}, {7, B}, {15, L}, {14, B}, {1, L}, {9, B}, {5, L}, {3, B}}, b[1], B);
  DrawBorderRow(door, 24, 1, b[2], L, {{13, L}, {16, B}, {18, L}, {12, B}, {1, L}, {4, B}, {10, L}, {3, B}},
                b[3], B);
}

void DrawVerticalFrame(DoorContext& door) {
  const auto& b = door.config.chatBorder;
  const std::string side(1, b[5]);
  DrawBorderRow(door, 2, 1, b[0], kLightBlue, {{37, kLightBlue}}, b[1], kLightBlue);
  // No cursor move is needed: the left frame takes 1 + 37 + 1 = 39 columns, so the block lands on
  // column 40, between the two windows.
  Put(door, kBlue, std::string(1, kFullBlock));
  DrawBorderRow(door, 2, 41, b[0], kLightBlue, {{37, kLightBlue}}, b[1], kLightBlue);
  for (int row = 3; row <= 22; ++row) {
    // The colours swap halfway: the left frame is light blue in rows 3 to 12 and blue in rows 13
    // to 22, the right one the other way round.
    const std::uint8_t left = row <= 12 ? kLightBlue : kBlue;
    const std::uint8_t right = row <= 12 ? kBlue : kLightBlue;
    door.io.GotoXY(1, row);
    Put(door, left, side);
    door.io.GotoXY(39, row);
    Put(door, left, side);
    Put(door, kBlue, std::string(1, kFullBlock));
    Put(door, right, side);
    door.io.GotoXY(79, row);
    Put(door, right, side);
  }
  DrawBorderRow(door, 23, 1, b[2], kBlue, {{37, kBlue}}, b[3], kBlue);
  Put(door, kBlue, std::string(1, kUpperHalfBlock));
  DrawBorderRow(door, 23, 41, b[2], kLightBlue, {{37, kLightBlue}}, b[3], kLightBlue);
  door.io.GotoXY(1, 24);
  WriteKeyHint(door, CtrlLine(door, " CTRL-R = Redraw Screen   "));
  door.io.SetColour(kWhite);
}

void DrawOwnerName(DoorContext& door, int row, int centre, std::string_view name, std::int16_t colour) {
  // The left bracket goes here and the name one column further on: 7 characters around centre 20
  // put the brackets at 17 and 25.
  door.io.GotoXY(centre - static_cast<int>(name.size() / 2), row);
  Put(door, kWhite, std::string(1, door.config.leftNameBracket));
  // The mask keeps the foreground colour and drops background bits from the configured number.
  Put(door, static_cast<std::uint8_t>(colour & 0x0F), name);
  Put(door, kWhite, std::string(1, door.config.rightNameBracket));
}

void DrawMiddleBar(DoorContext& door, bool key_line) {
  door.io.GotoXY(1, kMiddleBarRow);
  Put(door, kWhiteOnBlue, std::string(kBarWidth, ' '));
  // Filling the bar moved the cursor to its end, and the key line starts wherever the cursor
  // stands.
  door.io.GotoXY(1, kMiddleBarRow);
  if (key_line) {
    WriteKeyHint(door, CtrlLine(door, " CTRL-R = Redraw Screen  "));
  } else {
    if (door.config.displayClockTimer) ShowClockAndTimer(door);
    // The column is set outright, so the hint fills columns 31 to 48 whether or not the clock was
    // drawn before it.
    door.io.GotoXY(kHintColumn, kMiddleBarRow);
    WriteKeyHint(door, "CTRL-U = User Help");
  }
  door.io.SetColour(kWhite);
}

}  // namespace vel::door::chat
