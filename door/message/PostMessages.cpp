#include "door/message/PostMessages.h"

#include "door/base/BothScreens.h"
#include "door/base/DoorContext.h"
#include "msgbase/MessagePosting.h"

namespace vel::door {
namespace {

// Long enough to read a sentence before the closing screen clears it.
constexpr std::int64_t kNoticeShownMs = 2000;

// The caller is about to read "Thank you": he learns first that his text
// is not in the base.
void TellCallerWhatWasNotPosted(DoorContext& door, const std::vector<msgbase::PostedFile>& posted) {
  bool failed = false;
  bool empty = false;
  for (const msgbase::PostedFile& file : posted) {
    if (file.posted()) continue;
    (file.outcome == msgbase::PostOutcome::kEmptyText ? empty : failed) = true;
  }
  if (!failed && !empty) return;
  door.io.WriteLine("", 2);
  if (failed) {
    WriteForCaller(door, "Your Message Could Not Be Posted, It Is Kept For The SysOp.");
    door.io.WriteLine("", 1);
  }
  if (empty) {
    WriteForCaller(door, "Your Message Was Empty, Nothing Was Posted.");
    door.io.WriteLine("", 1);
  }
  door.host.clock.SleepMs(kNoticeShownMs);
}

}  // namespace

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
  TellCallerWhatWasNotPosted(door, posted);
}

}  // namespace vel::door
