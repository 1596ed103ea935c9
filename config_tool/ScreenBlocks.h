#pragma once
// The building blocks every VelConf screen is made of: shadows, half-block
// boxes, the help line on row 25, pick lists and pull-downs, the edit boxes
// and the number prompt. Coordinates are column, row (1-based) on the whole
// screen.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config_tool/Utility.h"

namespace vel::config_tool {

namespace attr {
inline constexpr std::uint8_t kItem = 0x0F;       // list items, box insides
inline constexpr std::uint8_t kHighlight = 0x9F;  // white on light blue
inline constexpr std::uint8_t kFrame = 0x01;      // box frames
inline constexpr std::uint8_t kShadow = 0x08;
inline constexpr std::uint8_t kMenuBar = 0x1F;
inline constexpr std::uint8_t kEditText = 0x9F;
inline constexpr std::uint8_t kEditFill = 0x91;
}  // namespace attr

// Repaints the attribute of every cell of the rectangle, keeping the characters.
void Shadow(platform::Screen& screen, int top, int left, int height, int width,
            std::uint8_t attribute = attr::kShadow);
// A frame of half blocks; the inside is filled with spaces when `filled`.
void Box(platform::Screen& screen, int top, int left, int height, int width,
         std::uint8_t frame = attr::kFrame, std::uint8_t fill = attr::kItem, bool filled = true);
// The box and its shadow one row down and two columns right.
void ShadowedBox(platform::Screen& screen, int top, int left, int height, int width);
// Row 25 cleared, the text centred and written in class colours.
void HelpLine(platform::Screen& screen, std::string_view text);
// Text at a position in class colours; the cursor ends after it.
void WriteAt(platform::Screen& screen, int column, int row, std::string_view text);
// Text at a position in one colour on black.
void WriteColouredAt(platform::Screen& screen, int column, int row, std::string_view text, int colour);

struct ListPlace {
  int column = 1;
  int first_row = 1;
  int highlight_column = 1;
  int highlight_width = 1;
  std::uint8_t normal = attr::kItem;
  std::uint8_t highlight = attr::kHighlight;
};

// Up and Down move the bar (wrapping); Enter or Space returns the item
// (1-based), ESC returns 0.
int PickList(Utility& utility, int initial, std::span<const std::string> items, const ListPlace& place);

// A pull-down: ESC is ignored; Left and Right return item 0 and the
// direction (-1 or +1) of the menu to open next.
struct PullDownChoice {
  int item = 0;
  int step = 0;
};
PullDownChoice PullDown(Utility& utility, int initial, std::span<const std::string> items,
                        const ListPlace& place);

// Edits `text` at the cursor in the utility's edit colours (fill "\260",
// white on light blue). Returns true when the edit ended with Enter.
bool EditText(Utility& utility, std::string& text, std::size_t maximum, bool password = false);
bool EditTextAt(Utility& utility, int column, int row, std::string& text, std::size_t maximum,
                bool password = false);

// A field as the editor shows it, without editing it.
void ShowField(platform::Screen& screen, int column, int row, std::string_view text, std::size_t maximum);

enum class EditBoxWidth { kNarrow, kWide };  // fields of 58 or 68 characters
// Draws the box and places the cursor where the field is edited.
void TitledEditBox(platform::Screen& screen, std::string_view title, EditBoxWidth width);

// The number prompt box: the value's decimal text is edited in a field of
// `digits` characters (with `suffix` written after the field). Returns the
// typed number (0 for a text that is not one), or nothing when the field was
// left empty or the edit ended with ESC.
struct NumberPromptText {
  std::string_view help;
  std::string_view prompt;
  std::string_view suffix;
};
std::optional<long> NumberPrompt(Utility& utility, const NumberPromptText& text, long value,
                                 std::size_t digits);

// The number a typed text stands for: an optional sign and digits, with
// blanks in front; anything else gives 0.
long NumberOfText(std::string_view text);

}  // namespace vel::config_tool
