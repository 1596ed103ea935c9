/*
 * Lists the site settings one to a row and edits the chosen one until the SysOp leaves the list.
 * EditHostSettings keeps a loaded copy of the file, which fills the rows and gives EditValue its
 * starting text. EditValue hands back new text or nothing, and new text goes into a freshly read
 * copy. That copy is saved and then takes the place of the displayed one.
 */
#include "config_tool/HostSettingsPage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/SiteSettings.h"
#include "config_tool/FileMenu.h"
#include "config_tool/SafeSave.h"

namespace vel::config_tool {

namespace {

constexpr int kPageTop = 3;
constexpr int kPageLeft = 4;
constexpr int kPageWidth = 74;
constexpr int kFirstRow = kPageTop + 1;
constexpr int kItemColumn = kPageLeft + 2;
constexpr std::size_t kLabelWidth = 22;
constexpr std::size_t kValueWidth = 48;
constexpr std::size_t kLongestValue = 68;
const std::string kFileName(kSettingsFileName);

// What the file says, else the default; a setting its environment variable
// overrides is marked, since the door takes the variable's value.
std::string RowText(const SettingsFile& file, const SettingEntry& entry, const platform::Environment& env) {
  std::string text(entry.label);
  text.resize(kLabelWidth, ' ');
  std::string value = file.Value(entry.key).value_or("");
  // A key with an empty value is treated like a missing one, so both show the default.
  if (value.empty()) value = entry.default_value.empty() ? "(not set)" : std::string(entry.default_value);
  if (const auto variable = env.Get(entry.variable); variable && !variable->empty()) value += " *";
  // A value of 60 characters becomes its first 45 and three dots. Label and value are both forced
  // to their widths, so a row is 22 + 48 = 70 characters, the width the pick list is given.
  if (value.size() > kValueWidth) value = value.substr(0, kValueWidth - 3) + "...";
  value.resize(kValueWidth, ' ');
  return text + value;
}

void DrawPage(Utility& utility) {
  platform::Screen& screen = utility.screen();
  RestoreScreen(screen, utility.backdrop);
  // One row for each setting, one for the note below them and two for the borders.
  const int height = static_cast<int>(kSiteSettingsTable.size()) + 3;
  ShadowedBox(screen, kPageTop, kPageLeft, height, kPageWidth);
  screen.PutText(kItemColumn, kPageTop, " " + kFileName + " ", attr::kItem);
  screen.PutText(kItemColumn, kFirstRow + static_cast<int>(kSiteSettingsTable.size()),
                 "* set in the environment, which the door takes instead", attr::kItem);
}

// The setting's new text as its field editor gives it; nothing when the
// SysOp leaves it as it was.
std::optional<std::string> EditValue(Utility& utility, const SettingEntry& entry,
                                     const std::string& current) {
  platform::Screen& screen = utility.screen();
  HelpLine(screen, entry.help);
  switch (entry.kind) {
    case SettingKind::kCommand:
    case SettingKind::kDirectory: {
      TitledEditBox(screen, entry.label, EditBoxWidth::kWide);
      std::string text = current;
      // An emptied field comes back as empty text, which is a change to save, while nothing means
      // the edit was left.
      if (!EditText(utility, text, kLongestValue)) return std::nullopt;
      return text;
    }
    // There is no field to fill in: picking the row flips the setting. An empty value first takes
    // the default, so with a default of "on" the first pick gives "off".
    case SettingKind::kOnOff: {
      const std::string value = current.empty() ? std::string(entry.default_value) : current;
      utility.Bleep();
      return value == "on" ? "off" : "on";
    }
    case SettingKind::kMinutes: {
      const std::string value = current.empty() ? std::string(entry.default_value) : current;
      // The word "off" has no number, so the prompt stands for it with 0, and a typed 0 or less
      // turns into "off" again below.
      const long minutes = value == "off" ? 0 : NumberOfText(value);
      const std::optional<long> typed = NumberPrompt(utility, {entry.help, "> ", " min"}, minutes, 4);
      if (!typed) return std::nullopt;
      if (*typed <= 0) return "off";
      return std::to_string(std::min<long>(*typed, kMostMinutes));
    }
  }
  return std::nullopt;
}

}  // namespace

AfterItem EditHostSettings(Utility& utility) {
  LoadedSettingsFile loaded = LoadSettingsFile(utility.files(), "");
  if (!loaded.problem.empty()) {
    // Saving over a file VelConf could not read would lose what it holds.
    HelpLine(utility.screen(), loaded.problem + " - Press a key");
    utility.NextKey();
    return AfterItem::kStay;
  }
  int row = 1;
  for (;;) {
    DrawPage(utility);
    std::vector<std::string> rows;
    for (const SettingEntry& entry : kSiteSettingsTable)
      rows.push_back(RowText(loaded.file, entry, utility.host().env));
    HelpLine(utility.screen(), "Choose a setting of this host; ESC returns to the menus");
    // The last row is passed back in, so the list opens again on the setting just edited. Rows
    // count from 1 and 0 means the SysOp left, hence the row - 1 into the table below.
    row =
        PickList(utility, row, rows,
                 ListPlace{kItemColumn, kFirstRow, kItemColumn, static_cast<int>(kLabelWidth + kValueWidth)});
    if (row == 0) return AfterItem::kStay;
    const SettingEntry& entry = kSiteSettingsTable[static_cast<std::size_t>(row - 1)];
    const std::optional<std::string> value =
        EditValue(utility, entry, loaded.file.Value(entry.key).value_or(""));
    if (!value) continue;
    // Into the file as it is now: a line the SysOp added by hand meanwhile stays.
    LoadedSettingsFile now = LoadSettingsFile(utility.files(), "");
    if (!now.problem.empty()) {
      ReportFailedSave(utility, kFileName, now.problem);
      continue;
    }
    now.file.Set(entry.key, *value);
    const SaveResult saved = SaveFileSafely(utility.files(), kFileName, now.file.Bytes());
    if (!saved.saved) {
      ReportFailedSave(utility, kFileName, saved.problem);
      continue;
    }
    // Reached only after a successful save; after a failed one the page goes on showing the
    // earlier copy.
    loaded = std::move(now);
  }
}

}  // namespace vel::config_tool
