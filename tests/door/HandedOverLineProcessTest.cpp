// The built door as a BBS that runs its doors on a pseudo-terminal starts it:
// standard input and output are the terminal the BBS relays to the caller,
// and DOOR32.SYS says comm type 0 ("local"). With /I, a caller who hangs up
// during the page ends the call at once; without /I, while the caller's
// socket stays open in the door (line 2), the caller's keys are still the
// caller's: his ALT-J starts no shell.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/PseudoTerminalChild.h"
#include "platform/SystemCalls.h"
#include "platform/comm/LoopbackListener.h"
#include "tests/support/CallerTerminal.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TcpCaller.h"

namespace vel::door::testing {
namespace {

constexpr std::int64_t kWaitMs = 20'000;

std::string LocalDoor32(std::string_view handle) {
  return "0\r\n" + std::string(handle) + "\r\n0\r\nTest BBS\r\n7\r\nAnn Lee\r\n\r\n100\r\n45\r\n1\r\n2\r\n";
}

// The caller's end of the terminal: what the door shows there, and keys.
class CallersTerminal {
 public:
  explicit CallersTerminal(const std::vector<std::string>& argv, const std::string& dir) {
    int error = 0;
    child_ =
        platform::PseudoTerminalChild::Start(platform::ChildProgram{argv, dir}, {25, 80}, "xterm", error);
  }

  bool started() const { return child_ != nullptr; }
  platform::PseudoTerminalChild& child() { return *child_; }

  // Reads until the bytes shown, or the screen they draw, hold `text`
  // (true), or the time is up.
  bool WaitFor(const std::string& text) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (shown_.find(text) == std::string::npos && Screen().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= give_up) return false;
      pollfd p{child_->master_fd(), POLLIN, 0};
      poll(&p, 1, 100);
      char buffer[4096];
      const auto n = platform::UnlessWouldBlock(
          platform::kNoTermination, [&] { return read(child_->master_fd(), buffer, sizeof buffer); });
      if (!n) continue;
      if (*n <= 0) return false;
      shown_.append(buffer, static_cast<std::size_t>(*n));
    }
    return true;
  }
  // The caller's screen as a terminal draws it.
  std::string Screen() const {
    CallerTerminal terminal;
    terminal.Receive(shown_);
    std::string text;
    for (int y = 1; y <= 25; ++y) text += terminal.RowText(y) + "\n";
    return text;
  }
  void Type(std::string_view keys) {
    ASSERT_EQ(write(child_->master_fd(), keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

 private:
  std::unique_ptr<platform::PseudoTerminalChild> child_;
  std::string shown_;
};

class HandedOverLineProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    door_ = platform::testing::BuiltProgram("door/Velmora");
    if (door_.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  }

  std::string door_;
};

TEST_F(HandedOverLineProcess, AStdioCallerWithALocalDropFileWhoHangsUpDuringThePageEndsWithSeven) {
  DoorDirectory dir(PagingConfig(20));
  dir.Write("door32.sys", LocalDoor32("0"));
  CallersTerminal caller({"env", "VELMORA_SOUND=none", door_, "/I"}, dir.path());
  ASSERT_TRUE(caller.started());
  ASSERT_TRUE(caller.WaitFor(std::string(20, '\xFA'))) << caller.Screen();
  caller.Type("I need the SysOp\r");
  ASSERT_TRUE(caller.WaitFor("To Abort Page")) << caller.Screen();
  // The line drops: the door's session gets SIGHUP and its terminal reads
  // nothing more. A door that has not ended within two seconds is killed.
  caller.child().HangUp();
  EXPECT_EQ(caller.child().exit_code(), 7);
  const std::string log = dir.Read("VELMORA.LOG");
  EXPECT_NE(log.find("Ann Lee paged the SysOp\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("VEL- Ann Lee exited Velmora\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("was not answered"), std::string::npos) << log;
}

TEST_F(HandedOverLineProcess, WithoutStdioSwitchTheCallersAltJStartsNoShell) {
  DoorDirectory dir;
  dir.Write("door32.sys", LocalDoor32("5"));
  // The SysOp's shell would leave a mark.
  const std::string shell = dir.File("shell.sh");
  dir.Write("shell.sh", "#!/bin/sh\ntouch '" + dir.File("shell-ran") + "'\n");
  std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
  // The caller's socket, open in the door as descriptor 5 as the BBS leaves it.
  const int port = platform::testing::FreeLoopbackPort();
  std::string why_not;
  const auto listener = platform::comm::LoopbackListener::Listen(port, platform::kNoTermination, why_not);
  ASSERT_NE(listener, nullptr) << why_not;
  CallersTerminal caller({"bash", "-c",
                          "exec 5<>/dev/tcp/127.0.0.1/" + std::to_string(port) +
                              " && exec env VELMORA_SOUND=none SHELL='" + shell + "' '" + door_ + "' /F"},
                         dir.path());
  ASSERT_TRUE(caller.started());
  ASSERT_TRUE(caller.WaitFor("Ann Lee")) << caller.Screen();
  caller.Type("\033j");
  caller.Type("hello");
  ASSERT_TRUE(caller.WaitFor("hello")) << caller.Screen();
  EXPECT_FALSE(std::filesystem::exists(dir.File("shell-ran"))) << "the caller got the SysOp's shell";
  caller.child().HangUp();
  EXPECT_EQ(caller.child().exit_code(), 7);
  const std::string log = dir.Read("VELMORA.LOG");
  EXPECT_NE(log.find("Warning : DOOR32.SYS says local, but line 2 names an open socket"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace vel::door::testing
