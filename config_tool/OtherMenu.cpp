/*
 * Changes settings directly in utility.config and keeps the menus open afterwards. Nothing here
 * writes a file; that is left to the saving items of the File menu. The pick lists count from 1
 * and give 0 when the SysOp leaves, which keeps the old value. Typed pairs go through PairBox for
 * the frame and EditPair for the input, and the caller then takes the texts out of its two
 * PairField objects.
 */
#include "config_tool/OtherMenu.h"

#include <array>

#include "common/BbsType.h"
#include "common/ConsoleHelpers.h"

namespace vel::config_tool {

namespace {

using R = ConfigRecord;

// The box covers rows 4 to 8, so the fields EditPair puts on row 6 stand in its middle.
void PairBox(Utility& utility, std::string_view help) {
  HelpLine(utility.screen(), help);
  Shadow(utility.screen(), 5, 26, 5, 27);
  Box(utility.screen(), 4, 24, 5, 27);
}

// Two short fields side by side: both shown, then each edited in turn.
struct PairField {
  int column = 0;
  std::string_view label;
  std::size_t maximum = 1;
  std::string text;
};

void EditPair(Utility& utility, PairField& left, PairField& right) {
  std::array<int, 2> field_columns{};
  std::array<PairField*, 2> parts{&left, &right};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    WriteColouredAt(utility.screen(), parts[i]->column, 6, parts[i]->label, 11);
    // The field starts where the label left the cursor: five characters written from column 29
    // lead to column 34. It has to be read before ShowField or the next label writes to the
    // screen.
    field_columns[i] = utility.screen().cursor_x();
    ShowField(utility.screen(), field_columns[i], 6, parts[i]->text, parts[i]->maximum);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The text is edited in place through the pointers, so the caller finds the result in its own
    // objects.
    EditTextAt(utility, field_columns[i], 6, parts[i]->text, parts[i]->maximum);
  }
}

// The member pointers name the two fields to change, which lets the clock and the timer share this
// code.
void EditLocation(Utility& utility, std::string_view help, std::int16_t R::*x, std::int16_t R::*y) {
  PairBox(utility, help);
  PairField typed_x{29, "\"X\": ", 2, std::to_string(utility.config.*x)};
  PairField typed_y{38, " \"Y\": ", 2, std::to_string(utility.config.*y)};
  EditPair(utility, typed_x, typed_y);
  // Taken as typed: an empty or non-numeric entry is 0, as the door's own screen positions allow.
  utility.config.*x = static_cast<std::int16_t>(NumberOfText(typed_x.text));
  utility.config.*y = static_cast<std::int16_t>(NumberOfText(typed_y.text));
}

}  // namespace

AfterItem ChooseMessageAttribute(Utility& utility) {
  static const std::array<std::string, 3> kItems{"Private", "Public        ", "Private/Public"};
  // In the order of kItems: picking the second, "Public", takes index 1 and stores 64. The two
  // lists must be changed together.
  static constexpr std::array<std::uint8_t, 3> kAttributes{72, 64, 0};
  HelpLine(utility.screen(), "Select the correct message attribute");
  Shadow(utility.screen(), 6, 33, 5, 20);
  Box(utility.screen(), 5, 31, 5, 20);
  const int picked = PickList(utility, 1, kItems, ListPlace{34, 6, 34, 14});
  if (picked != 0) utility.config.messageAttribute = kAttributes[static_cast<std::size_t>(picked - 1)];
  return AfterItem::kStay;
}

AfterItem ChooseChatBorder(Utility& utility) {
  std::array<std::string, 4> samples;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const ChatBorder& set = kChatBorderSets[i];
    // A sample is 1 + 7 + 1 = 9 characters, the width given to the pick list below.
    samples[i] = std::string(1, set[0]) + std::string(7, set[4]) + std::string(1, set[1]);
  }
  HelpLine(utility.screen(), "Select Chat Frame/Border Type That surrounds the text");
  Shadow(utility.screen(), 5, 38, 6, 15);
  Box(utility.screen(), 4, 36, 6, 15);
  const int picked = PickList(utility, 1, samples, ListPlace{39, 5, 39, 9});
  // The picked number is passed on as it is, counted from 1, unlike the table index used for the
  // samples.
  if (picked != 0) utility.config.chatBorder = ChatBorderSet(picked);
  return AfterItem::kStay;
}

AfterItem ChooseBbsType(Utility& utility) {
  // The list grows with kBbsTypes but the box does not: its six rows leave four between the
  // borders, so a fifth type needs a taller box and shadow.
  std::array<std::string, kBbsTypes.size()> items;
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = std::string(kBbsTypes[i].label);
  HelpLine(utility.screen(), "Which type of BBS package are you using? (Added Support For RemoteAccess)");
  // One row taller than three types need, for the fourth.
  Shadow(utility.screen(), 5, 26, 6, 27);
  Box(utility.screen(), 4, 24, 6, 27);
  const int picked = PickList(utility, 1, items, ListPlace{26, 5, 26, 23});
  if (picked != 0) SetBbsType(utility.config, kBbsTypes[static_cast<std::size_t>(picked - 1)]);
  return AfterItem::kStay;
}

AfterItem EditNameBrackets(Utility& utility) {
  PairBox(utility, "Enter the left and right name brackets");
  PairField left{29, "Left: ", 1, std::string(1, utility.config.leftNameBracket)};
  PairField right{38, "Right: ", 1, std::string(1, utility.config.rightNameBracket)};
  EditPair(utility, left, right);
  // An emptied field keeps the old bracket; taking its first character would store a zero
  // character instead.
  if (!left.text.empty()) utility.config.leftNameBracket = left.text[0];
  if (!right.text.empty()) utility.config.rightNameBracket = right.text[0];
  return AfterItem::kStay;
}

AfterItem EditClockLocation(Utility& utility) {
  EditLocation(utility, "Enter The Clock X and Y Co-Ordinates", &R::clockX, &R::clockY);
  return AfterItem::kStay;
}

AfterItem EditTimerLocation(Utility& utility) {
  EditLocation(utility, "Enter The Timer X and Y Co-Ordinates", &R::timerX, &R::timerY);
  return AfterItem::kStay;
}

// The colours change in memory without a question first, and the key at the end only closes the
// message.
AfterItem UseDefaultColours(Utility& utility) {
  const ConfigRecord defaults = DefaultConfigRecord();
  // The loop stops one short of the table's end, so the last entry keeps its present value.
  for (std::size_t i = 0; i + 1 < kColourEntries.size(); ++i) {
    utility.config.*kColourEntries[i] = defaults.*kColourEntries[i];
  }
  platform::Screen& screen = utility.screen();
  HelpLine(screen, "Default colour settings now being used - Press a key");
  TitledEditBox(screen, "", EditBoxWidth::kWide);
  WriteAt(screen, 6, 14, " Colours have now been reset to their original installation settings");
  utility.NextKey();
  return AfterItem::kStay;
}

}  // namespace vel::config_tool
