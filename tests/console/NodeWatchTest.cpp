// The watch's model and screen without sockets: nodes appear in order,
// change, ring once for each page that starts, and leave.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/NodeWatch.h"
#include "console/WatchScreen.h"
#include "platform/Screen.h"

namespace vel::console {
namespace {

using platform::DoorActivity;
using sysop_console::HelloInfo;
using sysop_console::StatusInfo;

HelloInfo Caller(std::string name, bool page_waiting = false) {
  HelloInfo hello;
  hello.caller_name = std::move(name);
  hello.page_waiting = page_waiting;
  return hello;
}

std::vector<int> Nodes(const NodeWatch& watch) {
  std::vector<int> nodes;
  for (const WatchedNode& node : watch.nodes()) nodes.push_back(node.node);
  return nodes;
}

TEST(NodeWatch, NodesAppearInOrderChangeAndLeave) {
  NodeWatch watch;
  watch.Hello(3, Caller("Cy"));
  watch.Hello(1, Caller("Ann"));
  watch.Status(2, StatusInfo{});
  EXPECT_EQ(Nodes(watch), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(watch.TakeChanged());
  EXPECT_FALSE(watch.TakeChanged());

  watch.Hello(1, Caller("Ann Lee"));
  EXPECT_TRUE(watch.TakeChanged());
  EXPECT_EQ(watch.Find(1)->hello.caller_name, "Ann Lee");
  watch.Gone(2);
  watch.Gone(7);  // never there
  EXPECT_EQ(Nodes(watch), (std::vector<int>{1, 3}));
  EXPECT_EQ(watch.Find(2), nullptr);
  EXPECT_FALSE(watch.TakeRing());
}

// A page rings once as it starts, however often its countdown comes, and
// marks its node; the next page rings again and takes the mark. The mark
// goes when its node is attached to or ends.
TEST(NodeWatch, APageRingsOnceAndMarksItsNode) {
  NodeWatch watch;
  watch.Hello(1, Caller("Ann"));
  watch.Hello(2, Caller("Eve"));
  watch.Status(2, StatusInfo{DoorActivity::kPaging, 30, "help"});
  EXPECT_TRUE(watch.TakeRing());
  EXPECT_EQ(watch.marked(), 2);
  watch.Hello(2, Caller("Eve", true));
  for (int left = 29; left > 25; --left) watch.Status(2, StatusInfo{DoorActivity::kPaging, left, "help"});
  EXPECT_FALSE(watch.TakeRing());
  EXPECT_EQ(watch.Find(2)->status.seconds_left, 26);

  // The page runs out: the mark stays for the SysOp who comes back to it.
  watch.Hello(2, Caller("Eve"));
  watch.Status(2, StatusInfo{DoorActivity::kMessage, 0, "help"});
  EXPECT_FALSE(watch.TakeRing());
  EXPECT_EQ(watch.marked(), 2);

  // A door that says so only in its Hello pages too.
  watch.Hello(1, Caller("Ann", true));
  EXPECT_TRUE(watch.TakeRing());
  EXPECT_EQ(watch.marked(), 1);
  watch.Attached(2);
  EXPECT_EQ(watch.marked(), 1) << "another node's attach leaves the mark";
  watch.Attached(1);
  EXPECT_EQ(watch.marked(), std::nullopt);

  watch.Hello(1, Caller("Ann"));
  watch.Status(2, StatusInfo{DoorActivity::kPaging, 40, ""});
  EXPECT_TRUE(watch.TakeRing());
  watch.Gone(2);
  EXPECT_EQ(watch.marked(), std::nullopt);
}

// A door that cannot be watched is listed with the reason, and never rings.
TEST(NodeWatch, ANodeWithAProblemIsListedAndNeverRings) {
  NodeWatch watch;
  watch.Problem(4, "The door on node 4 speaks another console protocol");
  watch.Hello(4, Caller("Old", true));
  EXPECT_FALSE(watch.TakeRing());
  EXPECT_EQ(watch.marked(), std::nullopt);
  ASSERT_NE(watch.Find(4), nullptr);
  EXPECT_EQ(DoingText(*watch.Find(4)), "");
}

TEST(WatchScreen, EachActivityAsTheLineSaysIt) {
  struct Case {
    HelloInfo hello;
    StatusInfo status;
    std::string doing;
  };
  HelloInfo shell = Caller("Ann");
  shell.shell_running = true;
  const Case cases[] = {
      {Caller("Ann"), StatusInfo{}, "in the door"},
      {Caller("Ann"), StatusInfo{DoorActivity::kPaging, 27, "x"}, "paging the SysOp, 27 s left"},
      {Caller("Ann", true), StatusInfo{}, "paging the SysOp"},
      {Caller("Ann"), StatusInfo{DoorActivity::kChatting, 0, "x"}, "chatting with the SysOp"},
      {Caller("Ann"), StatusInfo{DoorActivity::kShell, 0, ""}, "the SysOp in a shell"},
      {shell, StatusInfo{DoorActivity::kChatting, 0, ""}, "the SysOp in a shell"},
      {Caller("Ann"), StatusInfo{DoorActivity::kMessage, 0, ""}, "leaving a message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doing);
    EXPECT_EQ(DoingText(WatchedNode{1, c.hello, c.status, {}}), c.doing);
  }
}

// The caller's name and reason go into the cells as the door keeps them,
// so the renderer shows every byte as its PC glyph; a long one is cut at
// its column's end and never spills into the next.
TEST(WatchScreen, TheNameAndReasonAreCellsCutToTheirPlace) {
  NodeWatch watch;
  const std::string name = "Eve \x1B[31m\x07" + std::string(40, 'x');
  watch.Hello(12, Caller(name));
  const std::string reason = "Now \x1B]0;t\x07 " + std::string(80, 'r');
  watch.Status(12, StatusInfo{DoorActivity::kPaging, 9, reason});
  platform::Screen screen;
  DrawWatch(screen, watch, "");
  const std::string row = screen.RowText(4);
  EXPECT_EQ(row.substr(0, 9), std::string("\x10") + "    12  ") << "marked";
  EXPECT_EQ(row.substr(9, 30), name.substr(0, 30));
  EXPECT_EQ(row.substr(39, 2), "  ");
  EXPECT_EQ(row.substr(41), "paging the SysOp, 9 s left" + std::string(13, ' '));
  EXPECT_EQ(screen.At(1, 4).attr, 0x4F);
  const std::string reason_row = screen.RowText(5);
  EXPECT_EQ(reason_row.substr(9, 8), "Reason: ");
  EXPECT_EQ(reason_row.substr(17), reason.substr(0, 63));
}

}  // namespace
}  // namespace vel::console
