#pragma once
// A door in the middle of a call, for the SysOp's tools: the default
// configuration, a caller John Smith on node 2 at 2400, and the line open
// (remote, or a local session).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ConfigRecord.h"
#include "door/DoorContext.h"
#include "platform/testing/TestHost.h"

namespace vel::door::testing {

class ToolDoor : public ::testing::Test {
 protected:
  ToolDoor() {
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

  void OpenRemote() {
    ASSERT_TRUE(door.io.Open(1, 2400, 3600));
    t.caller().ClearTransmitted();
  }
  void OpenLocal() {
    door.state.localMode = true;
    door.state.caller.commPort = 0;
    ASSERT_TRUE(door.io.Open(0, 0, 3600));
  }
  std::string Row(int y) { return t.screen().RowText(y); }
  std::vector<std::string> Rows() { return t.screen().Text(); }

  platform::testing::TestHost t;
  DoorContext door{t.host()};
};

// The screen's rows, one a line, for a failure message.
std::string ScreenDump(const platform::Screen& screen);

}  // namespace vel::door::testing
