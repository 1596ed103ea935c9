/*
 * Paints the whole watch screen anew on each call from the node list in NodeWatch and the digits
 * typed so far; nothing is kept here between calls. DoingText turns a node's state into words, and
 * DrawWatch places them, cut to the row, and leaves the cursor at the prompt. Nodes that do not
 * fit are counted under the list, not scrolled.
 */
#include "console/WatchScreen.h"

#include <string>

namespace vel::console {
namespace {

constexpr std::uint8_t kTitleColour = 0x1F;   // white on blue
constexpr std::uint8_t kHeadColour = 0x0E;    // yellow
constexpr std::uint8_t kLineColour = 0x07;    // light grey
constexpr std::uint8_t kReasonColour = 0x03;  // cyan
constexpr std::uint8_t kMarkColour = 0x4F;    // white on red: the node that paged
constexpr std::uint8_t kKeysColour = 0x70;    // black on grey
// Rows 4 to 22 hold the list, 19 in all; row 23 stays free for the count of nodes left out, 24 for
// the prompt and 25 for the keys.
constexpr int kFirstRow = 4;
constexpr int kLastRow = 22;
constexpr int kCallerColumn = 10;
// From column 10, 30 cells end at column 39, so two blanks remain before the text at column 42.
constexpr std::size_t kCallerWidth = 30;
constexpr int kDoingColumn = 42;
constexpr char kMarkGlyph = '\x10';  // a right-pointing triangle

// Cut to the cells from column to the row's end.
std::string Fitted(std::string text, int column) {
  // Columns count from 1, hence the + 1: on an 80-column screen, column 42 leaves 39 cells. A
  // column further right than one past the width would give a negative count, which becomes a huge
  // size and cuts nothing.
  const auto room = static_cast<std::size_t>(platform::kScreenWidth - column + 1);
  if (text.size() > room) text.resize(room);
  return text;
}

// Blanks the row in attr, so it has to come before the row's texts or it would wipe them.
void Row(platform::Screen& screen, int y, std::uint8_t attr) {
  screen.PutText(1, y, std::string(platform::kScreenWidth, ' '), attr);
}

}  // namespace

// The first match wins: a problem gives no text, a shell reported in hello outranks the status,
// and only then does the activity count.
std::string DoingText(const WatchedNode& node) {
  if (!node.problem.empty()) return "";
  using platform::DoorActivity;
  if (node.hello.shell_running) return "the SysOp in a shell";
  switch (node.status.activity) {
    case DoorActivity::kPaging:
      return "paging the SysOp, " + std::to_string(node.status.seconds_left) + " s left";
    case DoorActivity::kChatting:
      return "chatting with the SysOp";
    case DoorActivity::kShell:
      return "the SysOp in a shell";
    case DoorActivity::kMessage:
      return "leaving a message";
    case DoorActivity::kInDoor:
      break;
  }
  // A page known only from hello has no seconds to show, since the countdown comes with the
  // status.
  return node.hello.page_waiting ? "paging the SysOp" : "in the door";
}

void DrawWatch(platform::Screen& screen, const NodeWatch& watch, std::string_view typed) {
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  screen.SetTextAttr(kLineColour);
  screen.ClrScr();
  Row(screen, 1, kTitleColour);
  screen.PutText(2, 1, "velmora-console --watch: every node with a door running", kTitleColour);
  screen.PutText(2, 3, "Node", kHeadColour);
  screen.PutText(kCallerColumn, 3, "Caller", kHeadColour);
  screen.PutText(kDoingColumn, 3, "Doing", kHeadColour);

  int y = kFirstRow;
  std::size_t shown = 0;
  for (const WatchedNode& node : watch.nodes()) {
    if (y > kLastRow) break;
    const bool marked = watch.marked() == node.node;
    const std::uint8_t colour = marked ? kMarkColour : kLineColour;
    if (marked) Row(screen, y, colour);
    const std::string number = std::to_string(node.node);
    screen.PutText(1, y, marked ? std::string(1, kMarkGlyph) : " ", colour);
    // Right-aligned to end in column 7: node 5 starts at column 7, node 123 at column 5.
    screen.PutText(static_cast<int>(8 - number.size()), y, number, colour);
    if (!node.problem.empty()) {
      screen.PutText(kCallerColumn, y, Fitted(node.problem, kCallerColumn), colour);
    } else {
      std::string name = node.hello.caller_name.empty() ? "no caller yet" : node.hello.caller_name;
      if (name.size() > kCallerWidth) name.resize(kCallerWidth);
      screen.PutText(kCallerColumn, y, name, colour);
      screen.PutText(kDoingColumn, y, Fitted(DoingText(node), kDoingColumn), colour);
    }
    ++y;
    ++shown;
    const auto activity = node.status.activity;
    const bool reason_shown =
        activity == platform::DoorActivity::kPaging || activity == platform::DoorActivity::kChatting;
    // y is already the row below the node. For a node on row 22 it is 23, so the reason is dropped
    // and row 23 stays free for the count.
    if (node.problem.empty() && reason_shown && !node.status.reason.empty() && y <= kLastRow) {
      screen.PutText(kCallerColumn, y, "Reason: ", kReasonColour);
      screen.PutText(kCallerColumn + 8, y, Fitted(node.status.reason, kCallerColumn + 8), kReasonColour);
      ++y;
    }
  }
  if (watch.nodes().empty()) {
    screen.PutText(2, kFirstRow, "No door is running; each one shows here as it starts.", kLineColour);
  } else if (shown < watch.nodes().size()) {
    // Counts nodes, not rows, as a reason takes a row of its own: 25 nodes without reasons show 19
    // and "and 6 more nodes".
    screen.PutText(2, kLastRow + 1, "and " + std::to_string(watch.nodes().size() - shown) + " more nodes",
                   kLineColour);
  }

  screen.PutText(2, 24, "Node: " + std::string(typed), kLineColour);
  screen.PutText(40, 24, "Attached, Ctrl-] d comes back here", kLineColour);
  Row(screen, 25, kKeysColour);
  screen.PutText(2, 25, "Enter: attach to the marked node  Number+Enter: that node  Esc: quit", kKeysColour);
  // "Node: " fills columns 2 to 7, so typing starts at 8; after "12" the cursor stands at 10.
  screen.GotoXY(8 + static_cast<int>(typed.size()), 24);
}

}  // namespace vel::console
