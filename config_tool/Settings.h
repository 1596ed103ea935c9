#pragma once
// The settings VelConf edits, as one table per pull-down menu: each item says
// which field of the configuration it edits, how (text box, toggle, colour
// list, number prompt or an action of its own), with its limits, help line
// and title. The menu loop draws and runs the items from these tables alone.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/ConfigRecord.h"
#include "config_tool/ScreenBlocks.h"
#include "config_tool/Utility.h"

namespace vel::config_tool {

using TextField =
    std::variant<PString<60> ConfigRecord::*, PString<70> ConfigRecord::*, PString<100> ConfigRecord::*>;
std::string TextOf(const ConfigRecord& config, TextField field);
void SetText(ConfigRecord& config, TextField field, std::string_view text);

enum class TextCase { kAsTyped, kUpperCase };

struct TextSetting {
  std::string help;
  std::string title;
  TextField field;
  EditBoxWidth box = EditBoxWidth::kNarrow;
  std::size_t maximum = 58;
  TextCase text_case = TextCase::kAsTyped;
  std::string_view if_left_empty;  // stored instead of an empty text, when set
  bool password = false;
  bool names_message_base = false;  // a directory that is not there is said at once
};

struct ToggleSetting {
  bool ConfigRecord::*field;
};

struct ColourSetting {
  std::int16_t ConfigRecord::*field;
  bool background = false;  // 0..7 instead of 1..15
};

using NumberField = std::variant<std::int16_t ConfigRecord::*, std::uint16_t ConfigRecord::*>;
struct NumberSetting {
  std::string help;
  std::string_view prompt;
  std::string_view suffix;
  std::size_t digits = 1;
  NumberField field;
  bool clamped = true;
  long minimum = 0;
  long maximum = 0;
};

enum class AfterItem { kStay, kLeave };
using ItemAction = AfterItem (*)(Utility& utility);

using ItemKind = std::variant<TextSetting, ToggleSetting, ColourSetting, NumberSetting, ItemAction>;

struct MenuItem {
  std::string label;
  bool bleeps = false;  // when chosen, before its action
  ItemKind kind;
};

struct MenuGeometry {
  int title_column = 1;  // on the menu bar
  int box_left = 1;
  int item_column = 1;
  int box_height = 1;
  int box_width = 1;
  int highlight_width = 1;
};

struct Menu {
  std::string_view title;
  MenuGeometry geometry;
  std::vector<MenuItem> items;
};

inline constexpr int kMenuCount = 8;
inline constexpr int kMenuBoxTop = 3;

// The eight pull-downs in menu bar order, File first.
const std::vector<Menu>& Menus();

// An item as the pull-down lists it (a toggle with its YES or NO).
std::string ItemText(const MenuItem& item, const ConfigRecord& config);
// Runs the item: edits its field, or runs its action.
AfterItem RunItem(Utility& utility, const MenuItem& item);

// The settings a choice of colour offers: 15 foreground colours, or the 8
// background ones (the eighth being Black).
std::optional<int> ChooseColour(Utility& utility, int current, bool background);

}  // namespace vel::config_tool
