// The built door paging as a SysOp and a caller meet it: velmora-door-host
// hands a TCP caller to the door, the SysOp's keyboard is a tmux pane, the
// tune goes into a WAV file.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/DoorDirectory.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RequireTool.h"
#include "tests/support/TcpCaller.h"
#include "tests/support/TmuxPane.h"

namespace vel::door::testing {
namespace {

constexpr int kWaitMs = 20'000;
// The reason's input field: the door waits for the reason once it is drawn.
const std::string kReasonField(79, '\xFA');

class PagingProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = platform::testing::BuiltProgram("tools/velmora-door-host");
    door_ = platform::testing::BuiltProgram("door/Velmora");
    if (host_.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  }
  std::string Log() const { return dir_.Read("VELMORA.LOG"); }

  std::string host_;
  std::string door_;
  DoorDirectory dir_{PagingConfig(20), "TONE 440 20\r\nTONE 660 20\r\n"};
};

TEST_F(PagingProcess, ASocketCallerPagesAndTheSysopAnswersWithC) {
  VELMORA_REQUIRE_TOOL("tmux");
  const int port = platform::testing::FreeLoopbackPort();
  platform::testing::TmuxPane pane(host_ + " --once --port " + std::to_string(port) + " -- " + door_,
                                   {.dir = dir_.path(), .env = {{"VELMORA_SOUND", "wav:page.wav"}}});
  platform::testing::TcpCaller caller(kWaitMs);
  ASSERT_TRUE(caller.Connect(port));
  ASSERT_TRUE(caller.ReadUntil(kReasonField)) << caller.received();
  caller.Send("I need the SysOp\r");
  ASSERT_TRUE(caller.ReadUntil("To Abort Page")) << caller.received();
  EXPECT_TRUE(pane.WaitFor("(C/1/2/3) = Chat")) << pane.Text();
  EXPECT_NE(pane.Text().find("I need the SysOp"), std::string::npos) << pane.Text();
  pane.Keys("C");
  // The chat follows; once it is up, the SysOp's ESC ends it.
  ASSERT_TRUE(pane.WaitFor("User Help")) << pane.Text();
  pane.Keys("Escape");
  EXPECT_TRUE(caller.ReadUntil("Back at the door host (exit code 0)")) << caller.received();
  EXPECT_EQ(pane.WaitForExit(kWaitMs), 0) << pane.Text();
  const std::string log = Log();
  EXPECT_NE(log.find("Test Caller paged the SysOp\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("SysOp Chatted with user [ANSi]\r\n"), std::string::npos) << log;
  // The tune sounded into the WAV file: more than its header.
  EXPECT_GT(dir_.Read("page.wav").size(), 44u + 8000u);
}

TEST_F(PagingProcess, ACallerWhoHangsUpDuringTheTuneEndsTheCallWithSeven) {
  const int port = platform::testing::FreeLoopbackPort();
  platform::testing::ProgramLaunch launch;
  launch.program = host_;
  launch.args = {"--once", "--port", std::to_string(port), "--", door_};
  launch.dir = dir_.path();
  launch.env = {{"VELMORA_CONSOLE", "headless"}, {"VELMORA_SOUND", "none"}};
  platform::testing::ProgramRun run;
  std::thread bbs([&] { run = platform::testing::RunProgram(launch, kWaitMs); });
  platform::testing::TcpCaller caller(kWaitMs);
  const bool connected = caller.Connect(port);
  if (connected && caller.ReadUntil(kReasonField)) {
    caller.Send("Hello\r");
    caller.ReadUntil("To Abort Page");
  }
  const auto hung_up = std::chrono::steady_clock::now();
  caller.Hang();
  bbs.join();
  ASSERT_TRUE(connected);
  ASSERT_TRUE(run.ended) << run.output << run.errors;
  EXPECT_EQ(run.exit_code, 7) << run.output << run.errors;
  // Noticed within the note that was sounding and the message box's 2.2 s.
  EXPECT_LT(std::chrono::steady_clock::now() - hung_up, std::chrono::seconds(5));
  const std::string log = Log();
  EXPECT_NE(log.find("Test Caller paged the SysOp\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("VEL- Test Caller exited Velmora\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("was not answered"), std::string::npos) << log;
}

// The host serves one caller after another and says each time that it
// waits for the next.
TEST_F(PagingProcess, TheHostSaysItWaitsAgainAfterEachCall) {
  const int port = platform::testing::FreeLoopbackPort();
  platform::testing::ProgramLaunch launch;
  launch.program = host_;
  launch.args = {"--port", std::to_string(port), "--", "sh", "-c", "exit 3"};
  launch.dir = dir_.path();
  launch.terminate_after = "exit code 3\nWaiting for a caller on 127.0.0.1:" + std::to_string(port);
  platform::testing::ProgramRun run;
  std::thread bbs([&] { run = platform::testing::RunProgram(launch, kWaitMs); });
  platform::testing::TcpCaller caller(kWaitMs);
  const bool connected = caller.Connect(port);
  const bool back = connected && caller.ReadUntil("Back at the door host (exit code 3)");
  bbs.join();
  ASSERT_TRUE(connected);
  EXPECT_TRUE(back) << caller.received();
  EXPECT_TRUE(run.terminated) << run.output;
  const std::string waiting = "Waiting for a caller on 127.0.0.1:" + std::to_string(port) +
                              " (telnet 127.0.0.1 " + std::to_string(port) + ")\n";
  EXPECT_EQ(run.output.find(waiting), 0u) << run.output;
  EXPECT_NE(run.output.find("The door ended with exit code 3\n" + waiting), std::string::npos) << run.output;
}

}  // namespace
}  // namespace vel::door::testing
