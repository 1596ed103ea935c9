/*
 * Sets up a door that can post a message to the SysOp, and reads back what the posting left
 * behind. The constructor prepares a Hudson base; UseJam, UseExternalEditor and AttachExitInfo
 * alter that setup and belong before Leave, which runs the flow. Afterwards messages and counter
 * are read from disk, and the caller's text from the recorded line.
 */
#include "MessageDoor.h"

#include "door/base/ExitInfoRecord.h"
#include "door/message/LeaveMessage.h"

namespace vel::door::testing {

MessageDoor::MessageDoor(Line line) : OpenDoor(line) {
  auto& config = door.config;
  config.sysopName = "system operator";
  config.sysopAlias = "big boss";
  config.msgAreaName = "SysOp Mail";
  config.originLine = "The Board, Springfield";
  config.useTearline = true;
  config.messageAttribute = 72;
  config.boardNumber = 5;
  t.MakeDirectory("msg");
  config.msgBasePath = BaseDir();
  door.state.pageReason = "Need help";
  // The line stands for a host descriptor, which a caller's program is lent.
  t.caller().set_descriptor(7);
}

void MessageDoor::UseJam() {
  msgbase::testing::CreateJamBase(BaseDir(), "sysop", 1);
  door.config.useJamBase = true;
  // The base was created as sysop, so on a case-sensitive file system the door must find it
  // whatever the case.
  door.config.msgBasePath = BaseDir() + "/SYSOP";
}

// The arguments are appended as they come, so they must begin with a blank or they run into the
// program's name.
void MessageDoor::UseExternalEditor(const std::string& arguments) {
  t.WriteTextFile("bin/editor", "#!/bin/sh\n");
  // Named from the door's directory: the line is split at blanks, and the
  // test's directory (under TMPDIR) may hold one.
  door.config.externalEditor = "bin/editor" + arguments;
}

void MessageDoor::AttachExitInfo() {
  t.WriteFile("EXITINFO.BBS", std::vector<std::uint8_t>(kExitInfoSize, 0));
  door.exitInfo.Attach(t.files().Open("EXITINFO.BBS", platform::OpenMode::kReadWrite));
  door.state.raMode = true;
}

std::uint16_t MessageDoor::MessagesPostedOnDisk() const {
  const auto bytes = t.ReadFile("EXITINFO.BBS");
  // Dereferenced unchecked, so AttachExitInfo must have created the file first.
  return static_cast<std::uint16_t>(msgbase::testing::Le(*bytes, 689, 2));
}

int MessageDoor::Leave(int mode) {
  return ExitCodeOf([&] { LeaveMessage(door, mode); });
}

std::vector<msgbase::testing::HudsonMessage> MessageDoor::HudsonMessages() const {
  const auto base = msgbase::testing::ReadHudsonBase(BaseDir());
  return base ? base->messages : std::vector<msgbase::testing::HudsonMessage>{};
}

std::vector<msgbase::testing::JamMessage> MessageDoor::JamMessages() const {
  const auto base = msgbase::testing::ReadJamBase(BaseDir(), "sysop");
  return base ? base->messages : std::vector<msgbase::testing::JamMessage>{};
}

std::string MessageDoor::CallerText() {
  const std::string& sent = t.caller().transmitted();
  std::string text;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] != '\033') {
      text += sent[i];
      continue;
    }
    // ESC [ parameters final
    if (i + 1 < sent.size() && sent[i + 1] == '[') {
      // The scan stops on the final byte and the loop's own step passes it: ESC [1;31mHi leaves
      // Hi.
      i += 2;
      while (i < sent.size() && (sent[i] < 0x40 || sent[i] > 0x7E)) ++i;
    }
  }
  return text;
}

}  // namespace vel::door::testing
