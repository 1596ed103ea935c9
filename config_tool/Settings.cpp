/*
 * Describes the menus as data and runs the item that is picked. An item pairs a label with a
 * function to call or with a pointer to a member of ConfigRecord and the details of its prompt;
 * RunItem looks at which kind it is and edits that member. The menus are built once and hold no
 * values, so the current setting is read from the configuration each time an item is shown or run.
 * Edits change utility.config in memory, and the item functions are handed the same Utility.
 */
#include "config_tool/Settings.h"

#include <algorithm>

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/ProductInfo.h"
#include "config_tool/FileMenu.h"
#include "config_tool/HostSettingsPage.h"
#include "config_tool/MacroEditor.h"
#include "config_tool/OtherMenu.h"
#include "config_tool/PageHoursEditor.h"
#include "config_tool/QuietUserEditor.h"
#include "config_tool/TitleScreen.h"

namespace vel::config_tool {

namespace {

using R = ConfigRecord;
// Built during static initialisation and joined into the help texts when the menus are first made.
// Menus() must therefore not be called from the initialiser of a static object in another source
// file, where this string may not exist yet.
const std::string kName(kProgramName);
// The longest toggle label has 20 characters, so one blank remains before YES or NO, and all the
// answers line up.
constexpr std::size_t kToggleLabelWidth = 21;

// The base of all text items. The rarer details, namely a default for an empty text, the password
// echo and the message base check, start out unset; a menu that needs one sets it afterwards
// through std::get<TextSetting>.
MenuItem Text(std::string label, std::string help, std::string title, TextField field, EditBoxWidth box,
              std::size_t maximum, TextCase text_case = TextCase::kAsTyped) {
  return MenuItem{std::move(label), false,
                  TextSetting{std::move(help), std::move(title), field, box, maximum, text_case, {}, false}};
}

// The limit of 68 is the width of the field in the wide box, not a length taken from the
// PString<100> type.
MenuItem WideString(std::string label, std::string help, std::string title, PString<100> R::*field) {
  return Text(std::move(label), std::move(help), std::move(title), field, EditBoxWidth::kWide, 68);
}

// Paths are stored in upper case, and the length limit follows the box, so the text fits its field
// without scrolling.
MenuItem Path(std::string label, std::string help, std::string title, TextField field, EditBoxWidth box) {
  return Text(std::move(label), std::move(help), std::move(title), field, box,
              box == EditBoxWidth::kWide ? 68 : 58, TextCase::kUpperCase);
}

// A command line keeps the case it was typed in: the door finds its program
// whatever the case, but the program's own arguments and options are
// case-sensitive here.
MenuItem CommandLine(std::string label, std::string help, std::string title, TextField field) {
  return Text(std::move(label), std::move(help), std::move(title), field, EditBoxWidth::kWide, 68);
}

MenuItem Name(std::string label, std::string help, std::string title, PString<60> R::*field) {
  return Text(std::move(label), std::move(help), std::move(title), field, EditBoxWidth::kNarrow, 58);
}

// A toggle bleeps after it flips, so that switching the bleep off is silent.
MenuItem Toggle(std::string label, bool R::*field) {
  return MenuItem{std::move(label), false, ToggleSetting{field}};
}

// With `background` set, ChooseColour offers 8 colours instead of 15 and can store 0 for black.
MenuItem Colour(std::string label, std::int16_t R::*field, bool background = false) {
  return MenuItem{std::move(label), false, ColourSetting{field, background}};
}

// `bleeps` is only kept in the item here. RunItem does not look at it; the bleep it makes itself
// is the one after a toggle.
MenuItem Action(std::string label, bool bleeps, ItemAction action) {
  return MenuItem{std::move(label), bleeps, action};
}

MenuItem Number(std::string label, bool bleeps, NumberSetting setting) {
  return MenuItem{std::move(label), bleeps, std::move(setting)};
}

Menu FileMenu() {
  return Menu{
      "File",
      {1, 1, 4, 9, 23, 17},
      {Action("Save & Exit", false, SaveAndExit), Action("Save Without Exit", false, SaveWithoutExit),
       Action("Exit Without Save", false, ExitWithoutSave), Action("Macro Editor", false, EditMacros),
       Action("MacroFile Sorter", false, SortMacros), Action("Quiet User Editor", false, EditQuietUsers),
       Action("Program Info", false, ShowProgramInfo)}};
}

Menu StringsMenu() {
  return Menu{
      "Strings",
      {8, 8, 11, 13, 24, 18},
      {WideString("Greetings String", "Enter the string that " + kName + " will greet the user with",
                  "Greetings String", &R::greetingString),
       WideString("User Editor String",
                  "Enter the User Editor string that " + kName + " will display to the user",
                  "Editing Profile String", &R::userEditorString),
       WideString("ASCII Dump String",
                  "Enter the ASCII file dump string that " + kName + " will display to the user",
                  "Dumping Textfile String", &R::asciiDumpString),
       WideString("Drop To Dos Header", "Enter the Drop To DOS string that will be displayed to the user",
                  "Dropping To DOS String", &R::dropToDosString),
       WideString("SysOp Help String", "Enter the SysOp help string that will be displayed to the user",
                  "SysOP Help String", &R::sysopHelpString),
       WideString("Page SysOp String",
                  "Enter the \"Paging SysOp\" string that " + kName + " will show the user",
                  "Page Reason String", &R::pageSysopString),
       WideString("Page Reason Header", "Enter the page reason question that " + kName + " will ask the user",
                  "Page Reason Header", &R::pageReasonHeader),
       WideString("Message String    ", "Enter the question asking the user to leave the SysOp a message",
                  "\"Leave A Message\" String", &R::leaveMessageString),
       WideString("\"Not Here\" String",
                  "Enter the string " + kName + " will display if page goes unanswered",
                  "\"Not Here\" String", &R::notHereString),
       WideString("\"PageTime\" String", "Enter string displayed to user to inform them of next page slot",
                  "PageTime String", &R::pageTimeString),
       WideString("\"Tomorrow\" String",
                  "Enter the string displayed if there aren't anymore page slots left today",
                  "Tomorrow String", &R::tomorrowString)}};
}

Menu PathsMenu() {
  using W = EditBoxWidth;
  MenuItem log = Path("Logfile Path", "Enter path and filename of your BBS log", "Logfile Name", &R::logFile,
                      W::kNarrow);
  // Enter on an empty field stores this name instead, so the log path cannot be cleared from this
  // menu.
  std::get<TextSetting>(log.kind).if_left_empty = "VELMORA.LOG";
  MenuItem message_base =
      Path("MsgBase Path", "Enter full PATH to the HMB *or* full PATH and FILENAME to JAMBase",
           "Hudson/JAMBase Path(/filename)", &R::msgBasePath, W::kWide);
  // Makes RunText look for the directory once the path is stored.
  std::get<TextSetting>(message_base.kind).names_message_base = true;
  return Menu{"Paths",
              {18, 18, 21, 9, 23, 17},
              {std::move(message_base),
               CommandLine("External Editor", "Enter full PATH & FILENAME of External Message Editor",
                           "External Message Editor", &R::externalEditor),
               std::move(log),
               CommandLine("External DOS Util", "Enter the path and filename of External Drop To DOS Utility",
                           "External DOS Utility", &R::externalDosUtil),
               Path("Regular Pagetune", "Enter the page tune played when a regular user pages (.VEL Only!)",
                    "Regular Pagetune", &R::regularPageTune, W::kNarrow),
               Path("VIP Pagetune", "Enter the page tune played when a VIP user pages (.VEL Only!)",
                    "VIP Pagetune", &R::vipPageTune, W::kNarrow),
               Path("ScreenGrab File", "Enter the FULL path and FILENAME of the ScreenDump file", "Dumpfile",
                    &R::screenGrabFile, W::kNarrow)}};
}

Menu TogglesMenu() {
  return Menu{
      "Toggles",
      {26, 26, 29, 18, 30, 24},
      {Toggle("Alias Usage", &R::aliasUsage), Toggle("Force Greeting", &R::forceGreeting),
       Toggle("Suspend Time", &R::suspendTime), Toggle("Chat In Top Window", &R::chatInTopWindow),
       Toggle("View Macros", &R::viewMacros), Toggle("Create Macros", &R::createMacros),
       Toggle("Allow Remote Exit", &R::allowRemoteExit),
       Toggle("Page Exceeded Hangup", &R::pageExceededHangup), Toggle("Beep Remotely", &R::beepRemotely),
       Toggle("Use JAMbase", &R::useJamBase), Toggle("Use Tearline", &R::useTearline),
       Toggle("Use Countdown Bar", &R::useCountdownBar), Toggle("Display Clock/Timer", &R::displayClockTimer),
       Toggle("Disable Bleep", &R::disableBleep), Toggle("Fake Page", &R::fakePage),
       Toggle("Allow CTRL-G Beep", &R::allowCtrlGBeep)}};
}

Menu NamesMenu() {
  std::vector<MenuItem> items{
      Name("BBS Name", "Enter the name of your Bulletin Board System", "BBS Name", &R::bbsName),
      Name("SysOp Real Name", "Enter the SysOp's full name - NOT the SysOp alias", "SysOp Name",
           &R::sysopName),
      Name("SysOp Alias", "If the BBS is an alias board, Enter the SysOp's alias here", "SysOp Alias",
           &R::sysopAlias)};
  // Pointers to the three members let one loop build the three items: i = 0 gives "CoSysOp 1
  // Name", which edits coSysopName1.
  const std::array<PString<60> R::*, 3> co_sysops{&R::coSysopName1, &R::coSysopName2, &R::coSysopName3};
  for (std::size_t i = 0; i < co_sysops.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    items.push_back(
        Name("CoSysOp " + n + " Name", "Enter the name of Co-SysOp #" + n, "CoSysOP #" + n, co_sysops[i]));
  }
  items.push_back(Name("Msg Area Name    ", "Enter message area name as defined in your BBS Configuration",
                       "Message Area Name", &R::msgAreaName));
  return Menu{"Names", {36, 36, 39, 9, 23, 17}, std::move(items)};
}

Menu ColoursMenu() {
  static constexpr std::array<std::string_view, 17> kLabels{
      "Sys.Punctuation",  "Sys.Numbers",     "Sys.UpperCase", "Sys.LowerCase", "Sys.High Bit",
      "Usr.Punctuation",  "Usr.Numbers",     "Usr.UpperCase", "Usr.LowerCase", "Usr.High Bit",
      "Reason Bar",       "Sysop Name",      "User Name",     "Time Clock",    "Chat Timer",
      "Clock Background", "Timer Background"};
  std::vector<MenuItem> items;
  // Labels and kColourEntries are paired by position, so both must keep the same order. Entries 15
  // and 16, the last two labels, are the backgrounds; a label added before them moves that limit
  // too.
  for (std::size_t i = 0; i < kLabels.size(); ++i) {
    items.push_back(Colour(std::string(kLabels[i]), kColourEntries[i], i >= 15));
  }
  items.push_back(Action("Default Settings", false, UseDefaultColours));
  return Menu{"Colours", {44, 44, 47, 20, 22, 16}, std::move(items)};
}

Menu PageSetupMenu() {
  MenuItem password = Text("Emergency Password", "Enter your emergency page password (Use with care!)",
                           "Emergency Page Password", &R::emergencyPassword, EditBoxWidth::kNarrow, 58);
  // EditText then shows asterisks in place of the typed characters.
  std::get<TextSetting>(password.kind).password = true;
  // The last three values of each number switch on clamping and give its lowest and highest value:
  // 99 typed as the page duration is stored as 78, and 0 typed as the maximum pages becomes 1.
  return Menu{
      "Page Setup",
      {54, 54, 57, 8, 24, 18},
      {Action("Page Hours", true, EditPageHours),
       Number("Page Duration", true,
              {"Enter the page tune duration", "> ", " sec", 2, &R::pageDuration, true, 0, 78}),
       Number("Maximum Pages", true,
              {"Enter the maximum number of pages per session", " > ", "", 3, &R::maxPages, true, 1, 999}),
       Number("Page Reason Length", true,
              {"Enter the minimum length of the page reason in order to page", " > ", "", 2,
               &R::pageReasonLength, true, 0, 78}),
       std::move(password),
       Number("Emergency Security", true,
              {"Enter the minimum security required to emergency page", "> ", "", 5, &R::emergencySecurity,
               true, 0, 65535})}};
}

Menu OtherMenu() {
  MenuItem origin = Text("Origin Line", "Enter the Originline to be appended to messages to the SysOp",
                         "OriginLine", &R::originLine, EditBoxWidth::kWide, 68);
  // The board number has clamping switched off, so the two zeros after it are not used as limits.
  return Menu{
      "Other",
      {67, 61, 63, 11, 20, 16},
      {Number("Board Number", true,
              {"Enter MsgBase Board number in which to store comment to SysOp", " > ", "", 3, &R::boardNumber,
               false, 0, 0}),
       Action("Msg Attribute", true, ChooseMessageAttribute), std::move(origin),
       Action("Chat Border Type", true, ChooseChatBorder), Action("BBS Type", true, ChooseBbsType),
       Action("Name Brackets", true, EditNameBrackets), Action("Clock Location", true, EditClockLocation),
       Action("Timer Location", true, EditTimerLocation), Action("Host Settings", true, EditHostSettings)}};
}

// The door posts a caller's message there: a directory that is not there is
// said now, not found by the door after the caller has written his text.
void NoteMissingMessageBase(Utility& utility, const std::string& path) {
  std::string directory = path;
  // A JAM path ends in a file name, so only the part before the last slash or backslash is looked
  // up: "MSG\JAM\MAIN" checks "MSG\JAM". A name without a separator leaves nothing to check and
  // gives no notice. A Hudson path is a directory and is checked whole.
  if (utility.config.useJamBase) {
    const auto cut = directory.find_last_of("/\\");
    directory = cut == std::string::npos ? "" : directory.substr(0, cut);
  }
  if (directory.empty() || utility.files().DirectoryExists(directory)) return;
  // This is only a notice on the help line; the path has already been stored and stays.
  HelpLine(utility.screen(), "MsgBase Path: " + directory + " does not exist - the door cannot post there");
}

void RunText(Utility& utility, const TextSetting& setting) {
  platform::Screen& screen = utility.screen();
  // The help line comes before the box because writing it moves the cursor, and the box must leave
  // the cursor at the start of the field for EditText.
  HelpLine(screen, setting.help);
  TitledEditBox(screen, setting.title, setting.box);
  // A copy is edited, so leaving with ESC keeps the configuration as it was.
  std::string text = TextOf(utility.config, setting.field);
  if (!EditText(utility, text, setting.maximum, setting.password)) return;
  if (setting.text_case == TextCase::kUpperCase) text = UpperCaseAscii(text);
  // The default is filled in after the case change and is stored exactly as the menu spells it.
  if (text.empty() && !setting.if_left_empty.empty()) text = setting.if_left_empty;
  SetText(utility.config, setting.field, text);
  if (setting.names_message_base) NoteMissingMessageBase(utility, text);
}

// The member can be one of several integer types. The visit widens it to long for the prompt, and
// a second visit turns the result back into the member's own type.
void RunNumber(Utility& utility, const NumberSetting& setting) {
  const long current =
      std::visit([&](auto field) { return static_cast<long>(utility.config.*field); }, setting.field);
  const std::optional<long> typed =
      NumberPrompt(utility, {setting.help, setting.prompt, setting.suffix}, current, setting.digits);
  if (!typed) return;
  // A number out of range is moved to the nearest limit and not refused. A text that is no number
  // arrives as 0 and is treated alike, so "abc" typed as the maximum pages gives 1.
  const long value = setting.clamped ? std::clamp(*typed, setting.minimum, setting.maximum) : *typed;
  std::visit(
      [&](auto field) {
        using T = std::remove_reference_t<decltype(utility.config.*field)>;
        // The value is converted to the member's type here, so the limits of a clamped item have
        // to fit that type.
        utility.config.*field = static_cast<T>(value);
      },
      setting.field);
}

}  // namespace

// The field may point to strings of different declared lengths; the visit picks the matching
// member type, so callers need not know which it is.
std::string TextOf(const ConfigRecord& config, TextField field) {
  return std::visit([&](auto member) { return (config.*member).str(); }, field);
}

void SetText(ConfigRecord& config, TextField field, std::string_view text) {
  std::visit([&](auto member) { (config.*member) = text; }, field);
}

// Built on the first call and kept until the program ends, so references to the menus and their
// items stay valid between calls.
const std::vector<Menu>& Menus() {
  static const std::vector<Menu> menus{FileMenu(),  StringsMenu(), PathsMenu(),     TogglesMenu(),
                                       NamesMenu(), ColoursMenu(), PageSetupMenu(), OtherMenu()};
  return menus;
}

std::string ItemText(const MenuItem& item, const ConfigRecord& config) {
  if (const auto* toggle = std::get_if<ToggleSetting>(&item.kind)) {
    std::string text = item.label;
    // Taking the larger size keeps resize from cutting a label longer than the column.
    text.resize(std::max(text.size(), kToggleLabelWidth), ' ');
    // The blank after NO makes both answers three characters wide, so NO drawn over YES leaves no
    // S behind.
    return text + (config.*(toggle->field) ? "YES" : "NO ");
  }
  return item.label;
}

// Only an action can return something other than kStay, since it alone supplies its own AfterItem.
// The other kinds change their member, or leave it after ESC, and the menu stays open.
AfterItem RunItem(Utility& utility, const MenuItem& item) {
  if (const auto* text = std::get_if<TextSetting>(&item.kind)) {
    RunText(utility, *text);
  } else if (const auto* toggle = std::get_if<ToggleSetting>(&item.kind)) {
    utility.config.*(toggle->field) = !(utility.config.*(toggle->field));
    utility.Bleep();
  } else if (const auto* colour = std::get_if<ColourSetting>(&item.kind)) {
    HelpLine(utility.screen(), "[" + item.label + "] Use cursor keys to select desired colour.");
    // The test is whether a colour was chosen at all, not whether it is nonzero: black as a
    // background comes back as 0 and must be stored, while ESC gives no value and keeps the old
    // colour.
    if (const auto chosen = ChooseColour(utility, utility.config.*(colour->field), colour->background)) {
      utility.config.*(colour->field) = static_cast<std::int16_t>(*chosen);
    }
  } else if (const auto* number = std::get_if<NumberSetting>(&item.kind)) {
    RunNumber(utility, *number);
  } else if (const auto* action = std::get_if<ItemAction>(&item.kind)) {
    return (*action)(utility);
  }
  return AfterItem::kStay;
}

// List items count from 1 and match the colour numbers, with Blue as 1. Black has no item among
// the 15 text colours; among the 8 backgrounds it takes the eighth place and stands for the stored
// value 0, so it is translated on the way in and on the way out.
std::optional<int> ChooseColour(Utility& utility, int current, bool background) {
  static const std::array<std::string, 15> kNames{
      "Blue",      "Green",      "Cyan",      "Red",      "Magenta",      "Brown",  "LightGray", "DarkGray",
      "LightBlue", "LightGreen", "LightCyan", "LightRed", "LightMagenta", "Yellow", "White"};
  platform::Screen& screen = utility.screen();
  const int count = background ? 8 : 15;
  // Two rows more than the list, for the top and bottom of the frame: 15 colours need 17 and 8
  // need 10.
  Shadow(screen, 6, 16, background ? 10 : 17, 19);
  Box(screen, 5, 14, background ? 10 : 17, 19);
  std::vector<std::string> names(kNames.begin(), kNames.begin() + count);
  // Index 7 is item 8, which is DarkGray in the list of text colours.
  if (background) names[7] = "Black";
  for (int c = 1; c <= count; ++c) {
    // 08 stands on dark grey: as a background it is Black, the colour behind every text.
    const int shown = c == 8 ? 8 : c;
    // The colour becomes the background of its own number: the low three bits go to the background
    // and 0x80 marks colours from 8 up. The digits are black on 7 and on 10 to 15, white on the
    // rest. Colour 1 gives 0x1F, colour 7 gives 0x70, colour 9 gives 0x9F and colour 12 gives
    // 0xC0.
    const auto swatch = static_cast<std::uint8_t>(((shown & 7) << 4) | (shown >= 8 ? 0x80 : 0) |
                                                  (shown == 7 || shown >= 10 ? 0x00 : 0x0F));
    const std::string number = (c < 10 ? "0" : "") + std::to_string(c);
    // Number c goes on row 5 + c, the same row as its name, since the list below starts on row 6.
    screen.PutText(16, 5 + c, number, swatch);
  }
  int initial = current;
  // Without this a stored 0 would be outside the list and the bar would start on Blue.
  if (background && current == 0) initial = 8;
  const int picked = PickList(utility, initial, names, ListPlace{19, 6, 19, 12});
  if (picked == 0) return std::nullopt;
  // Item 8 becomes 0 for a background only; as a text colour it stays 8, DarkGray.
  return background && picked == 8 ? 0 : picked;
}

}  // namespace vel::config_tool
