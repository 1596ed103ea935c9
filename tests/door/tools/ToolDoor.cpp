/*
 * Puts a door into the state of a running call for the tool tests, and turns sent bytes and screen
 * rows into text they can compare.
 */
#include "ToolDoor.h"

namespace vel::door::testing {

ToolSetup::ToolSetup() {
  door.config = DefaultConfigRecord();
  auto& caller = door.state.caller;
  caller.fullName = "John Smith";
  caller.firstName = "John";
  caller.nodeNumber = 2;
  caller.commPort = 1;
  caller.speedText = "2400";
  caller.minutesLeft = 42;
  door.state.sysopChatName = "The SysOp";
}

void ToolSetup::OpenRemote() {
  ASSERT_TRUE(door.io.Open(1, 2400, 3600));
  // Drops what opening the line sent, so tests see the tool's output alone.
  t.caller().ClearTransmitted();
}

void ToolSetup::OpenLocal() {
  door.state.localMode = true;
  door.state.caller.commPort = 0;
  ASSERT_TRUE(door.io.Open(0, 0, 3600));
}

std::string WithoutAnsi(std::string_view sent) {
  std::string text;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] == '\033' && i + 1 < sent.size() && sent[i + 1] == '[') {
      // Skips to the final byte, which the outer loop then steps over: "\033[31mred" gives "red".
      // An unfinished sequence swallows the rest.
      i += 2;
      while (i < sent.size() && !(sent[i] >= '@' && sent[i] <= '~')) ++i;
      continue;
    }
    text += sent[i];
  }
  return text;
}

std::string ScreenDump(const platform::Screen& screen) {
  std::string text;
  for (const auto& row : screen.Text()) text += "|" + row + "|\n";
  return text;
}

}  // namespace vel::door::testing
