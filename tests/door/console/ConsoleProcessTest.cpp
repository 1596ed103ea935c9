// The SysOp's console as a SysOp meets it on a BBS that runs its doors as a
// service: velmora-door-host with no terminal at all hands a TCP caller to
// the door, the page notification runs, `velmora-console` in a tmux pane
// shows the page, answers it with C and chats, detaches and attaches again.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "common/ConfigRecord.h"
#include "platform/testing/ProgramRun.h"
#include "platform/testing/ShellOutput.h"
#include "platform/testing/TcpCaller.h"
#include "platform/testing/TempDirectory.h"
#include "platform/testing/TmuxPane.h"

namespace vel::door::testing {
namespace {

using platform::testing::ShellOutput;

constexpr int kWaitMs = 20'000;
const std::string kReasonField(79, '\xFA');

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ConsoleProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = platform::testing::BuiltProgram("tools/velmora-door-host");
    door_ = platform::testing::BuiltProgram("door/Velmora");
    console_ = platform::testing::BuiltProgram("console/velmora-console");
    if (host_.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
    VELMORA_REQUIRE_TOOL("tmux");
    ConfigRecord config = DefaultConfigRecord();
    config.dropFileType = 3;
    config.pageDuration = 40;
    for (int day = 1; day <= PageHoursTable::kDays; ++day) {
      for (int slot = 1; slot <= PageHoursTable::kSlotsPerDay; ++slot) config.pageHours.Set(day, slot, true);
    }
    const auto bytes = WriteConfigRecord(config);
    std::ofstream(dir_.path() + "/Velmora.Cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(dir_.path() + "/PAGE.VEL") << "TONE 440 20\r\nWAIT 20\r\n";
    std::ofstream(dir_.path() + "/notify.sh")
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << dir_.path()
        << "/notify.args\"\n";
    chmod((dir_.path() + "/notify.sh").c_str(), 0755);
    env_ = "VELMORA_CONSOLE_DIR='" + dir_.path() + "/run' VELMORA_SOUND=none ";
    pane_options_.env = {{"VELMORA_CONSOLE_DIR", dir_.path() + "/run"}, {"VELMORA_SOUND", "none"}};
  }

  // The door behind the host, with no terminal: a new session, every
  // standard descriptor on /dev/null.
  void StartHeadlessDoor(int port) {
    const std::string command = "cd '" + dir_.path() + "' && " + env_ + "VELMORA_PAGE_NOTIFY='" +
                                dir_.path() + "/notify.sh' setsid " + host_ + " --once --port " +
                                std::to_string(port) + " -- " + door_ +
                                " </dev/null >/dev/null 2>&1; echo $? > '" + dir_.path() + "/rc'";
    ASSERT_EQ(std::system(("(" + command + ") </dev/null >/dev/null 2>&1 &").c_str()), 0);
  }
  std::string ConsoleCommand(const std::string& args) const { return env_ + console_ + " " + args; }
  std::string WaitForExitCode() const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < give_up) {
      const std::string rc = ReadFileText(dir_.path() + "/rc");
      if (!rc.empty()) return rc;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }

  std::string host_, door_, console_, env_;
  platform::testing::PaneOptions pane_options_;
  platform::testing::TempDirectory dir_;
};

TEST_F(ConsoleProcess, AHeadlessDoorsPageIsSeenAndAnsweredFromAnAttachedConsole) {
  const int port = platform::testing::FreeLoopbackPort();
  StartHeadlessDoor(port);
  platform::testing::TcpCaller caller(kWaitMs);
  ASSERT_TRUE(caller.Connect(port));
  ASSERT_TRUE(caller.ReadUntil(kReasonField)) << caller.received();
  const std::string reason = "Help; \"now\" $(id)";
  caller.Send(reason + "\r");
  ASSERT_TRUE(caller.ReadUntil("To Abort Page")) << caller.received();

  const std::string listing = ShellOutput(ConsoleCommand("--list"));
  EXPECT_NE(listing.find("Node 1: Test Caller, paging the SysOp"), std::string::npos) << listing;
  EXPECT_EQ(ReadFileText(dir_.path() + "/notify.args"), "1\nTest Caller\n" + reason + "\n");

  {
    platform::testing::TmuxPane console(console_ + " 1", pane_options_);
    ASSERT_TRUE(console.WaitFor("(C/1/2/3) = Chat")) << console.Text();
    EXPECT_NE(console.Text().find(reason), std::string::npos);
    EXPECT_NE(console.Text().find("Test Caller"), std::string::npos) << "the status bar";
    console.Keys("C-] d");
    EXPECT_EQ(console.WaitForExit(), 0) << console.Text();
    EXPECT_NE(console.Text().find("Detached from node 1; the door goes on"), std::string::npos);
  }

  // The page went on without a console; a new one gets the whole screen and answers.
  platform::testing::TmuxPane again(console_ + " 1", pane_options_);
  ASSERT_TRUE(again.WaitFor("(C/1/2/3) = Chat")) << again.Text();
  EXPECT_NE(again.Text().find(reason), std::string::npos);
  again.Type("C");
  ASSERT_TRUE(again.WaitUntilGone("(C/1/2/3) = Chat")) << again.Text();
  again.Keys("Escape");
  EXPECT_EQ(WaitForExitCode(), "0\n");
  EXPECT_EQ(again.WaitForExit(), 0) << again.Text();
  EXPECT_NE(again.Text().find("The door on node 1 has ended"), std::string::npos);
  EXPECT_NE(ReadFileText(dir_.path() + "/VELMORA.LOG").find("SysOp Chatted with user [ANSi]"),
            std::string::npos);
  struct stat st {};
  EXPECT_NE(stat((dir_.path() + "/run/node1.sock").c_str(), &st), 0) << "the socket goes with the door";
}

}  // namespace
}  // namespace vel::door::testing
