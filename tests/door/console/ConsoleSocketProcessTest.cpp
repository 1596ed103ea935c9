// The node's console socket on a live board, with the built door behind
// velmora-door-host and no terminal: the next caller's door gets the console
// while the last call's door is still ending, and a pile of connections that
// never speak leaves the door idle and a real console still able to attach.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/console_socket/ConsoleSocket.h"
#include "sysop_console/ConsoleClient.h"
#include "tests/support/ConsolePrograms.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/HeadlessProgram.h"
#include "tests/support/RequireTool.h"
#include "tests/support/TcpCaller.h"
#include "tests/support/ThreadUsage.h"
#include "tests/support/TmuxPane.h"
#include "tests/support/WaitUntil.h"

namespace vel::door::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 20'000;
const std::string kReasonField(79, '\xFA');

class ConsoleSocketProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    programs_ = FindConsolePrograms();
    if (!programs_.found()) GTEST_SKIP() << kNoBuildDirectory;
    console_dir_ = first_.path() + "/run";
  }

  // A headless door behind the host, in its own node directory, on node 1
  // with the shared console directory.
  void StartDoor(const DoorDirectory& dir, std::unique_ptr<platform::testing::HeadlessProgram>& host,
                 int port, const std::string& caller, int open_files = 0) {
    host = std::make_unique<platform::testing::HeadlessProgram>(platform::testing::HeadlessLaunch{
        .program = programs_.host,
        .args = {"--once", "--node", "1", "--port", std::to_string(port), "--name", caller, "--",
                 programs_.door},
        .dir = dir.path(),
        .env = {{"VELMORA_CONSOLE_DIR", console_dir_}, {"VELMORA_SOUND", "none"}},
        .open_files = open_files});
    ASSERT_TRUE(host->started());
  }
  // A caller who has reached the reason prompt.
  void CallIn(platform::testing::TcpCaller& caller, int port) {
    ASSERT_TRUE(caller.Connect(port));
    ASSERT_TRUE(caller.ReadUntil(kReasonField)) << caller.received();
  }
  std::string Path() const { return platform::console_socket::ConsoleSocketPath(console_dir_, 1); }
  // The caller named by whichever door answers at node 1 now.
  std::optional<std::string> Answering() const {
    auto client = sysop_console::ConsoleClient::Connect(Path(), vel::platform::kNoTermination);
    if (!client) return std::nullopt;
    client->Send(sysop_console::FrameType::kQuery, sysop_console::EncodeVersion());
    const auto frame = client->WaitFrame(2000);
    const auto hello = frame ? sysop_console::DecodeHello(frame->payload) : std::nullopt;
    if (!hello) return std::nullopt;
    return hello->caller_name;
  }
  ConsolePrograms programs_;
  std::string console_dir_;
  DoorDirectory first_{PagingConfig(40), "TONE 440 20\r\nWAIT 20\r\n"};
  DoorDirectory second_{PagingConfig(40), "TONE 440 20\r\nWAIT 20\r\n"};
  // Ended before their directories go.
  std::unique_ptr<platform::testing::HeadlessProgram> first_host_, second_host_;
};

TEST_F(ConsoleSocketProcess, TheNextCallersDoorGetsTheConsoleWhileTheLastOneEnds) {
  platform::testing::TcpCaller last(kWaitMs), next(kWaitMs);
  const int last_port = platform::testing::FreeLoopbackPort();
  ASSERT_NO_FATAL_FAILURE(StartDoor(first_, first_host_, last_port, "Last Caller"));
  ASSERT_NO_FATAL_FAILURE(CallIn(last, last_port));
  ASSERT_EQ(Answering(), "Last Caller");

  // The next caller's door starts on the node while the last one still runs.
  const int next_port = platform::testing::FreeLoopbackPort();
  ASSERT_NO_FATAL_FAILURE(StartDoor(second_, second_host_, next_port, "Next Caller"));
  ASSERT_NO_FATAL_FAILURE(CallIn(next, next_port));
  EXPECT_NE(second_.Read("VELMORA.LOG")
                .find("No SysOp console for this node yet: " + Path() +
                      " is held by another running door on this node"),
            std::string::npos)
      << second_.Read("VELMORA.LOG");
  EXPECT_EQ(Answering(), "Last Caller");

  // The last caller hangs up; his door shows its closing boxes for a while.
  last.Hang();
  std::optional<Clock::time_point> last_ended, next_answered;
  platform::testing::WaitUntil(
      [&] {
        if (!last_ended && first_host_->ExitCode()) last_ended = Clock::now();
        if (!next_answered && Answering() == "Next Caller") next_answered = Clock::now();
        return last_ended && next_answered;
      },
      kWaitMs);
  ASSERT_TRUE(next_answered.has_value()) << "the next caller's door never got the console\n"
                                         << second_.Read("VELMORA.LOG");
  ASSERT_TRUE(last_ended.has_value());
  EXPECT_EQ(first_host_->ExitCode(), 7);
  // Within a second or two of the old door's end at the latest (it gives the
  // socket up before its closing pauses, so usually before it has ended).
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(*next_answered - *last_ended).count(),
            2000);

  // The old door's end left the new socket where it is.
  EXPECT_EQ(Answering(), "Next Caller");
  next.Hang();
  ASSERT_TRUE(second_host_->WaitForExit(kWaitMs));
  struct stat st {};
  EXPECT_NE(lstat(Path().c_str(), &st), 0) << "the socket goes with its own door";
}

TEST_F(ConsoleSocketProcess, AThousandSilentConnectionsLeaveTheDoorIdleAndAConsoleStillAttaches) {
  VELMORA_REQUIRE_TOOL("tmux");
  constexpr int kSilent = 1000;
  // This process holds every connection; the door may open a quarter as many descriptors.
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max < kSilent + 100) GTEST_SKIP() << "this process may not open enough descriptors";
  const rlimit raised{limit.rlim_max, limit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);

  platform::testing::TcpCaller caller(kWaitMs);
  const int port = platform::testing::FreeLoopbackPort();
  ASSERT_NO_FATAL_FAILURE(StartDoor(first_, first_host_, port, "Test Caller", 256));
  ASSERT_NO_FATAL_FAILURE(CallIn(caller, port));
  ASSERT_EQ(Answering(), "Test Caller");

  ucred door{};
  {
    const auto probe = platform::console_socket::ConnectTo(Path(), vel::platform::kNoTermination);
    ASSERT_TRUE(probe.has_value());
    socklen_t size = sizeof(door);
    ASSERT_EQ(getsockopt(*probe, SOL_SOCKET, SO_PEERCRED, &door, &size), 0);
    close(*probe);
  }
  // More than the door has descriptors for; once its queue stays full (a
  // door that takes no more), the rest are not tried.
  std::vector<int> silent;
  for (int i = 0; i < kSilent; ++i) {
    const auto fd = platform::console_socket::ConnectTo(Path(), vel::platform::kNoTermination);
    if (!fd) break;
    silent.push_back(*fd);
  }
  // The door's CPU time over two seconds with every connection still open.
  const auto before = platform::testing::ProcessCpuMs(door.pid);
  ASSERT_TRUE(before.has_value());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const auto after = platform::testing::ProcessCpuMs(door.pid);
  ASSERT_TRUE(after.has_value());
  EXPECT_LT(*after - *before, 200.0) << "CPU milliseconds used by the waiting door in two seconds";

  for (const int fd : silent) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  caller.Send("Chat please\r");
  ASSERT_TRUE(caller.ReadUntil("To Abort Page")) << caller.received();
  platform::testing::PaneOptions options;
  options.env = {{"VELMORA_CONSOLE_DIR", console_dir_}, {"VELMORA_SOUND", "none"}};
  platform::testing::TmuxPane console(programs_.console + " 1", options);
  ASSERT_TRUE(console.WaitFor("(C/1/2/3) = Chat")) << console.Text();
  console.Keys("C-] d");
  EXPECT_EQ(console.WaitForExit(), 0) << console.Text();
  caller.Hang();
  EXPECT_TRUE(first_host_->WaitForExit(kWaitMs));
}

}  // namespace
}  // namespace vel::door::testing
