/*
 * Writes the settings held in memory to disk and tells the menu loop whether to stay or leave,
 * with a leaving save giving way to kStay when the file could not be written.
 */
#include "config_tool/FileMenu.h"

#include <string>

#include "config_tool/ConfigFile.h"

namespace vel::config_tool {

namespace {

bool Save(Utility& utility) {
  const SaveResult result = SaveConfig(utility.files(), utility.config);
  if (!result.saved) ReportFailedSave(utility, kConfigFileName, result.problem);
  return result.saved;
}

}  // namespace

void ReportFailedSave(Utility& utility, std::string_view file, std::string_view problem) {
  HelpLine(utility.screen(), std::string(file) + " NOT saved, it is as it was: " + std::string(problem));
  utility.NextKey();
}

AfterItem SaveAndExit(Utility& utility) {
  // The save comes first because kLeave would drop the only copy of the edits.
  if (!Save(utility)) return AfterItem::kStay;
  utility.screen().SetCursorVisible(true);
  utility.Bleep();
  return AfterItem::kLeave;
}

AfterItem SaveWithoutExit(Utility& utility) {
  if (Save(utility)) utility.Bleep();
  return AfterItem::kStay;
}

AfterItem ExitWithoutSave(Utility& utility) {
  utility.Bleep();
  utility.screen().SetCursorVisible(true);
  return AfterItem::kLeave;
}

}  // namespace vel::config_tool
