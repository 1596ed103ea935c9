// The switch rules: which argument is which switch, and the host switches
// that never take the place of a path or a node.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/startup/CommandLine.h"

namespace vel::door {
namespace {

using Kind = platform::ConnectionRequest::Kind;

TEST(CommandLine, PathAndNodeComeBeforeTheLetterSwitches) {
  struct Case {
    std::string arg;
    std::string dropPath;
    int node;
    Kind kind;
    bool local;
  };
  const Case cases[] = {
      // "D:" anywhere makes a path (from the fourth character), before /L or a node.
      {"/LD:X", ":X\\", 1, Kind::kAuto, false},   {"/ND:X", ":X\\", 1, Kind::kAuto, false},
      {"/LN:5", "", 1, Kind::kAuto, false},       {"/N:12X", "", 12, Kind::kAuto, false},
      {"/D:", "", 1, Kind::kAuto, false},  // no path is the current directory, not the root
      {"/H:D:\\", "D:\\", 1, Kind::kAuto, false}, {"/H:7", "", 1, Kind::kSocket, false},
      {"/HOME", "", 1, Kind::kAuto, false},       {"/I", "", 1, Kind::kStdio, false},
      {"/LOCAL", "", 1, Kind::kAuto, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    SessionState state;
    ParseCommandLine({c.arg}, ConfigRecord{}, state);
    EXPECT_EQ(state.dropPath, c.dropPath);
    EXPECT_EQ(state.caller.nodeNumber, c.node);
    EXPECT_EQ(state.connection.kind, c.kind);
    EXPECT_EQ(state.localMode, c.local);
  }
}

TEST(CommandLine, SocketHandleAndStdioSwitches) {
  SessionState state;
  ParseCommandLine({"/h:12", "-r", "/u"}, ConfigRecord{}, state);
  EXPECT_EQ(state.connection.socket_handle, 12);
  EXPECT_FALSE(state.connection.telnet);
  EXPECT_TRUE(state.connection.utf8);
  EXPECT_TRUE(state.connectionKindFromSwitch);

  SessionState bad;
  ParseCommandLine({"/H:none"}, ConfigRecord{}, bad);
  EXPECT_EQ(bad.connection.kind, Kind::kSocket);
  EXPECT_EQ(bad.connection.socket_handle, -1);

  EXPECT_TRUE(StdioIsCallersLine({"/L", "-i"}));
  EXPECT_FALSE(StdioIsCallersLine({"/I", "/H:3"}));
  EXPECT_FALSE(StdioIsCallersLine({"/D:/I", "I"}));
}

}  // namespace
}  // namespace vel::door
