#pragma once
// A door whose page went unanswered, ready for the leave-a-message flow: a
// Hudson board (or a JAM base) configured in the test host's directory, the
// caller John Smith on COM1 (or a local test run), the page reason given.

#include <string>

#include "door/OpenDoor.h"
#include "msgbase/BaseReader.h"

namespace vel::door::testing {

struct MessageDoor : OpenDoor {
  explicit MessageDoor(Line line = Line::kRemote);

  void UseJam();
  // An editor program the recorded runner "runs" (configured as bin/editor,
  // found at EditorPath); its text is what the scripted child writes.
  void UseExternalEditor(const std::string& arguments = "");
  std::string EditorPath() const { return t.dir() + "/bin/editor"; }
  std::string BaseDir() const { return t.dir() + "/msg"; }
  // RemoteAccess mode with EXITINFO.BBS attached; its messages-posted counter.
  void AttachExitInfo();
  std::uint16_t MessagesPostedOnDisk() const;

  // The flow's exit code, -1 when it returned.
  int Leave(int mode);

  std::vector<msgbase::testing::HudsonMessage> HudsonMessages() const;
  std::vector<msgbase::testing::JamMessage> JamMessages() const;
  // What the caller was sent, without colour and cursor codes.
  std::string CallerText();
};

}  // namespace vel::door::testing
