#include "door/message/PostMessages.h"

#include "door/DoorContext.h"
#include "msgbase/MessagePosting.h"

namespace vel::door {

void PostLeftMessages(DoorContext& door, const PostingRequest& request) {
  msgbase::PostingSettings settings = msgbase::PostingSettingsFrom(door.config);
  settings.read_directives = !request.from_built_in_editor;
  settings.excluded_files = request.excluded_files;
  const std::string author = door.state.caller.fullName.str();
  const std::string reason = door.state.pageReason.str();
  const auto count_message = [&door] {
    // Counted whatever the writer's result, as the BBS expects of the door.
    if (!UsesExitInfo(door) || !door.exitInfo.is_open()) return;
    ++door.exitInfo.record().messagesPosted;
    WriteExitInfo(door);
  };
  const auto posted =
      msgbase::PostMessageFiles(door.host.files, door.host.clock, settings, {author, reason}, count_message);
  for (const msgbase::PostedFile& file : posted) {
    if (const std::string line = file.ConsoleMessage(); !line.empty()) Say(door, line);
    if (file.posted()) continue;
    const std::string why =
        file.outcome == msgbase::PostOutcome::kEmptyText ? "empty" : "status " + std::to_string(file.status);
    LogStamped(door, std::string(kLogTag) + "Message text " + file.text_file + " not posted (" + why + "), " +
                         (file.kept_as.empty() ? "left as it is" : "kept as " + file.kept_as));
  }
}

}  // namespace vel::door
