#include "door/message/EditorFiles.h"

#include <string_view>

#include "door/base/DoorContext.h"
#include "msgbase/MessagePosting.h"

namespace vel::door {

std::string MessageReceiver(const DoorContext& door) {
  return door.config.aliasUsage ? door.config.sysopAlias.str() : door.config.sysopName.str();
}

void WriteMsgInf(DoorContext& door) {
  const std::string lines[] = {door.state.caller.fullName.str(), MessageReceiver(door),
                               door.state.pageReason.str(), "", door.config.msgAreaName.str()};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  platform::File file = door.host.files.Create(kMsgInfName);
  file.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::string> KeepLeftoverMessageTexts(DoorContext& door) {
  std::vector<std::string> stayed;
  for (const auto& [name, kept_as] : msgbase::KeepLeftoverTextFiles(door.host.files, door.host.clock)) {
    LogStamped(door, std::string(kLogTag) + "Message text " + name + " left by an earlier call " +
                         (kept_as.empty() ? "could not be moved aside, not posted" : "kept as " + kept_as));
    // An empty new name means the move failed, so the old name is reported back to the caller of
    // this function.
    if (kept_as.empty()) stayed.push_back(name);
  }
  return stayed;
}

}  // namespace vel::door
