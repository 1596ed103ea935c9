// `velmora-console --watch` as a SysOp leaves it running: two doors behind
// velmora-door-host with no terminal, each with a TCP caller; the watch in a
// tmux pane lists both, rings and marks the node whose caller pages, attaches
// on Enter, comes back on detaching, and loses the node whose call ends. And
// while nothing changes, it does not wake up at all.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ConsolePrograms.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/HeadlessProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RequireTool.h"
#include "tests/support/ShellOutput.h"
#include "tests/support/TcpCaller.h"
#include "tests/support/TerminalControls.h"
#include "tests/support/TmuxPane.h"
#include "tests/support/WaitUntil.h"

namespace vel::door::testing {
namespace {

constexpr int kWaitMs = 20'000;
const std::string kReasonField(79, '\xFA');

// Every wake-up of a process after it blocked is a context switch.
std::optional<long> ContextSwitches(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  if (!status) return std::nullopt;
  long switches = 0;
  bool found = false;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
      switches += std::stol(line.substr(line.find(':') + 1));
      found = true;
    }
  }
  return found ? std::optional<long>(switches) : std::nullopt;
}

// The row of the watch that lists a node: an optional mark, the number,
// the caller and what the door does.
std::string NodeRow(const std::string& pane, int node) {
  const std::string mark = "\u25BA";
  std::size_t from = 0;
  while (from < pane.size()) {
    const std::size_t end = pane.find('\n', from);
    const std::string row = pane.substr(from, end == std::string::npos ? std::string::npos : end - from);
    std::size_t at = row.starts_with(mark) ? mark.size() : 0;
    at = row.find_first_not_of(' ', at);
    const std::string number = std::to_string(node);
    if (at != std::string::npos && row.compare(at, number.size() + 1, number + " ") == 0) return row;
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return "";
}

class WatchProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    programs_ = FindConsolePrograms();
    if (!programs_.found()) GTEST_SKIP() << kNoBuildDirectory;
    VELMORA_REQUIRE_TOOL("tmux");
    options_.env = {{"VELMORA_CONSOLE_DIR", dir_.path() + "/run"}, {"VELMORA_SOUND", "none"}};
  }

  // A door for node behind its own host; its caller, named name, waits at
  // the page's reason.
  void CallerOnNode(int node, const std::string& name, platform::testing::TcpCaller& caller) {
    const int port = platform::testing::FreeLoopbackPort();
    const std::string drop_dir = dir_.path() + "/node" + std::to_string(node);
    mkdir(drop_dir.c_str(), 0700);
    hosts_.push_back(std::make_unique<platform::testing::HeadlessProgram>(platform::testing::HeadlessLaunch{
        .program = programs_.host,
        .args = {"--once", "--port", std::to_string(port), "--node", std::to_string(node), "--name", name,
                 "--dir", drop_dir, "--", programs_.door},
        .dir = dir_.path(),
        .env = {{"VELMORA_CONSOLE_DIR", dir_.path() + "/run"}, {"VELMORA_SOUND", "none"}}}));
    ASSERT_TRUE(hosts_.back()->started());
    ASSERT_TRUE(caller.Connect(port));
    ASSERT_TRUE(caller.ReadUntil(kReasonField)) << caller.received();
  }

  // The console: the one child of the pane's script.
  int ConsolePid(platform::testing::TmuxPane& pane) const {
    const std::string script =
        platform::testing::ShellOutput(pane.Tmux("display-message -p -t t '#{pane_pid}'"));
    const std::string pid = script.substr(0, script.find('\n'));
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    int child = -1;
    children >> child;
    return child;
  }

  ConsolePrograms programs_;
  platform::testing::PaneOptions options_;
  DoorDirectory dir_{PagingConfig(40), "TONE 440 20\r\nWAIT 20\r\n"};
  std::vector<std::unique_ptr<platform::testing::HeadlessProgram>> hosts_;
};

TEST_F(WatchProcess, TwoDoorsOnePagesTheWatchRingsAttachesAndLosesTheNodeThatEnds) {
  platform::testing::TmuxPane watch(programs_.console + " --watch", options_);
  ASSERT_TRUE(watch.WaitFor("No door is running")) << watch.Text();

  platform::testing::TcpCaller ann(kWaitMs), eve(kWaitMs);
  ASSERT_NO_FATAL_FAILURE(CallerOnNode(1, "Ann Lee", ann));
  ASSERT_NO_FATAL_FAILURE(CallerOnNode(2,
                                       "Eve \x1B[31m\x1B]0;x\x07"
                                       "Doe",
                                       eve));
  // The name as the PC showed it, every control byte a glyph.
  const std::string eve_shown = "Eve \u2190[31m\u2190]0;x\u2022Doe";
  ASSERT_TRUE(watch.WaitFor(eve_shown)) << watch.Text();
  ASSERT_TRUE(watch.WaitFor("Ann Lee")) << watch.Text();
  EXPECT_NE(NodeRow(watch.Text(), 1).find("Ann Lee"), std::string::npos) << watch.Text();
  EXPECT_NE(NodeRow(watch.Text(), 1).find("in the door"), std::string::npos) << watch.Text();
  EXPECT_NE(NodeRow(watch.Text(), 2).find("in the door"), std::string::npos) << watch.Text();
  EXPECT_EQ(platform::testing::FirstTerminalControl(watch.Text()), std::nullopt);

  // Both callers sit at the reason's prompt: nothing changes, nothing wakes the watch.
  const int pid = ConsolePid(watch);
  const auto before = ContextSwitches(pid);
  ASSERT_TRUE(before) << "no process " << pid;
  platform::testing::WaitUntil([] { return false; }, 1500);
  const auto after = ContextSwitches(pid);
  ASSERT_TRUE(after);
  EXPECT_LE(*after - *before, 1) << "an idle watch woke up";

  EXPECT_EQ(platform::testing::ShellOutput(watch.Tmux("display-message -p -t t '#{window_bell_flag}'")),
            "0\n");
  eve.Send("Chat please\r");
  ASSERT_TRUE(eve.ReadUntil("To Abort Page")) << eve.received();
  ASSERT_TRUE(watch.WaitFor("paging the SysOp, ")) << watch.Text();
  ASSERT_TRUE(watch.WaitFor("Reason: Chat please")) << watch.Text();
  const std::string paging_row = NodeRow(watch.Text(), 2);
  EXPECT_TRUE(paging_row.starts_with("\u25BA")) << "the paging node is marked:\n" << watch.Text();
  EXPECT_FALSE(NodeRow(watch.Text(), 1).starts_with("\u25BA")) << watch.Text();
  EXPECT_TRUE(platform::testing::WaitUntil(
      [&] {
        return platform::testing::ShellOutput(watch.Tmux("display-message -p -t t '#{window_bell_flag}'")) ==
               "1\n";
      },
      kWaitMs))
      << "the page rang the terminal's bell (no sound here)";
  // The countdown runs on the watch.
  const std::string first_count = paging_row.substr(paging_row.find("paging"));
  ASSERT_TRUE(platform::testing::WaitUntil(
      [&] { return NodeRow(watch.Text(), 2).find(first_count) == std::string::npos; }, kWaitMs))
      << watch.Text();

  // Enter attaches to the marked node and answers there.
  watch.Keys("Enter");
  ASSERT_TRUE(watch.WaitFor("(C/1/2/3) = Chat")) << watch.Text();
  watch.Type("C");
  ASSERT_TRUE(watch.WaitUntilGone("(C/1/2/3) = Chat")) << watch.Text();
  watch.Type("Hello Eve");
  ASSERT_TRUE(eve.ReadUntilPlain("Hello Eve")) << eve.ReceivedText();
  // Detaching comes back to the watch, the node chatting.
  watch.Keys("C-] d");
  ASSERT_TRUE(watch.WaitFor("every node with a door running")) << watch.Text();
  ASSERT_TRUE(watch.WaitFor("chatting with the SysOp")) << watch.Text();
  EXPECT_NE(NodeRow(watch.Text(), 2).find("chatting with the SysOp"), std::string::npos) << watch.Text();

  // Eve hangs up: her node leaves the list, Ann's stays.
  eve.Hang();
  ASSERT_TRUE(platform::testing::WaitUntil([&] { return NodeRow(watch.Text(), 2).empty(); }, kWaitMs))
      << watch.Text();
  EXPECT_NE(NodeRow(watch.Text(), 1).find("Ann Lee"), std::string::npos) << watch.Text();

  // The node's number attaches too; Ctrl-] d and Esc leave. (Eve's door
  // shows its closing boxes meanwhile; its end is looked at last.)
  watch.Type("1");
  ASSERT_TRUE(watch.WaitFor("Ann Lee")) << watch.Text();
  ASSERT_TRUE(watch.WaitUntilGone("every node with a door running")) << watch.Text();
  watch.Keys("C-] d");
  ASSERT_TRUE(watch.WaitFor("every node with a door running")) << watch.Text();
  watch.Keys("Escape");
  EXPECT_EQ(watch.WaitForExit(), 0) << watch.Text();
  ann.Hang();
  EXPECT_EQ(hosts_[0]->WaitForExit(kWaitMs), 7);
  EXPECT_EQ(hosts_[1]->WaitForExit(kWaitMs), 7);
}

// The console directory removed under a running watch (a SysOp's cleanup,
// a reboot's tmpfiles): the watch makes it again and sees the next door.
TEST_F(WatchProcess, AConsoleDirectoryRemovedUnderTheWatchIsMadeAgainAndWatched) {
  platform::testing::TmuxPane watch(programs_.console + " --watch", options_);
  ASSERT_TRUE(watch.WaitFor("No door is running")) << watch.Text();
  const std::string run = dir_.path() + "/run";
  ASSERT_EQ(rmdir(run.c_str()), 0);
  struct stat made {};
  ASSERT_TRUE(platform::testing::WaitUntil([&] { return stat(run.c_str(), &made) == 0; }, kWaitMs));
  EXPECT_EQ(made.st_mode & 0777, 0700u);

  platform::testing::TcpCaller ann(kWaitMs);
  ASSERT_NO_FATAL_FAILURE(CallerOnNode(3, "Ann Lee", ann));
  ASSERT_TRUE(watch.WaitFor("Ann Lee")) << watch.Text();
  EXPECT_NE(NodeRow(watch.Text(), 3).find("in the door"), std::string::npos) << watch.Text();
  watch.Keys("Escape");
  EXPECT_EQ(watch.WaitForExit(), 0) << watch.Text();
  ann.Hang();
  EXPECT_EQ(hosts_[0]->WaitForExit(kWaitMs), 7);
}

}  // namespace
}  // namespace vel::door::testing
