// The built door in a chat as a SysOp and a caller try it: the door runs
// under the loopback door host in a tmux pane (the SysOp's terminal, his keys
// sent with send-keys), and this test is the telnet caller on the TCP socket.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/ConfigRecord.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RequireTool.h"
#include "tests/support/TcpCaller.h"
#include "tests/support/TmuxPane.h"

namespace {

using vel::platform::testing::PlainCallerText;

// The limit applies to each wait for more bytes, not to a whole ReadUntil: any data that arrives
// starts it anew.
constexpr int kPatienceMs = 20'000;

vel::ConfigRecord LoopbackBbsConfig() {
  vel::ConfigRecord config = vel::door::testing::Door32Config();
  config.bbsName = "Loopback BBS";
  return config;
}

class ChatProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = vel::platform::testing::BuiltProgram("tools/velmora-door-host");
    door_ = vel::platform::testing::BuiltProgram("door/Velmora");
    if (host_.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
    VELMORA_REQUIRE_TOOL("tmux");
  }

  // The door host in a pane, serving one caller with a forced chat; then
  // this test dials in.
  void StartDoorAndCall(const std::string& door_switches = "/F", const std::string& host_switches = "") {
    const int port = vel::platform::testing::FreeLoopbackPort();
    pane_ = std::make_unique<vel::platform::testing::TmuxPane>(
        host_ + " --once " + host_switches + " --port " + std::to_string(port) + " --dir '" + dir_.path() +
            "' -- " + door_ + " " + door_switches,
        vel::platform::testing::PaneOptions{.dir = dir_.path(),
                                            .env = {{"VEL", dir_.path()}, {"VELMORA_SOUND", "none"}}});
    ASSERT_TRUE(caller_.Connect(port)) << "the door host never answered";
  }

  bool ReadUntil(const std::string& wanted) { return caller_.ReadUntilPlain(wanted); }
  // Once the SysOp's screen shows the chat, his keys go to it.
  void SysopTypes(const std::string& text) {
    ASSERT_TRUE(pane_->WaitFor("Test Caller")) << pane_->Text();
    pane_->Type(text);
  }
  void SysopPresses(const std::string& keys) {
    ASSERT_TRUE(pane_->WaitFor("Test Caller")) << pane_->Text();
    pane_->Keys(keys);
  }
  std::string Log() const { return dir_.Read("VELMORA.LOG"); }
  std::string Received() const { return PlainCallerText(caller_.received()); }

  std::string host_;
  std::string door_;
  vel::door::testing::DoorDirectory dir_{LoopbackBbsConfig()};
  std::unique_ptr<vel::platform::testing::TmuxPane> pane_;
  vel::platform::testing::TcpCaller caller_{kPatienceMs};
};

TEST_F(ChatProcessTest, TheSysopAndATelnetCallerChatAndEscEndsWithTheThankYouLines) {
  ASSERT_NO_FATAL_FAILURE(StartDoorAndCall());
  ASSERT_TRUE(ReadUntil("[Test Caller]")) << Received();
  caller_.Send("hello sysop");
  SysopTypes("hi caller");
  ASSERT_TRUE(ReadUntil("hi caller")) << Received();
  // The caller's text reached the SysOp's screen, his own the caller's.
  EXPECT_TRUE(pane_->WaitFor("hello sysop")) << pane_->Text();
  const std::string chatting = pane_->Text();
  EXPECT_NE(chatting.find("hi caller"), std::string::npos) << chatting;
  SysopPresses("Escape");
  EXPECT_TRUE(ReadUntil("Now Returning To Loopback BBS")) << Received();
  EXPECT_NE(Received().find("Thank you for using Velmora v3.80"), std::string::npos);
  EXPECT_EQ(pane_->WaitForExit(kPatienceMs), 0) << pane_->Text();
  EXPECT_NE(Log().find(" VEL- Test Caller exited Velmora\r\n"), std::string::npos) << Log();
}

TEST_F(ChatProcessTest, TheCallerDroppingMidChatEndsTheDoorWithSeven) {
  ASSERT_NO_FATAL_FAILURE(StartDoorAndCall());
  ASSERT_TRUE(ReadUntil("[Test Caller]")) << Received();
  caller_.Send("bye");
  caller_.Hang();
  EXPECT_EQ(pane_->WaitForExit(kPatienceMs), 7) << pane_->Text();
}

TEST_F(ChatProcessTest, InTheVerticalLayoutBothTypeInTheirColumns) {
  ASSERT_NO_FATAL_FAILURE(StartDoorAndCall("/F /V"));
  ASSERT_TRUE(ReadUntil("[Test Caller]")) << Received();
  caller_.Send("right side");
  SysopTypes("left side");
  ASSERT_TRUE(ReadUntil("left side")) << Received() << pane_->Text();
  EXPECT_TRUE(pane_->WaitFor("right side")) << pane_->Text();
  EXPECT_NE(pane_->Text().find("left side"), std::string::npos) << pane_->Text();
  SysopPresses("Escape");
  EXPECT_TRUE(ReadUntil("Now Returning To Loopback BBS")) << Received();
  EXPECT_EQ(pane_->WaitForExit(kPatienceMs), 0) << pane_->Text();
}

TEST_F(ChatProcessTest, ACallerWithoutAnsiChatsLineByLine) {
  ASSERT_NO_FATAL_FAILURE(StartDoorAndCall("/F", "--ascii"));
  ASSERT_TRUE(ReadUntil("Is Here To Chat : ")) << Received();
  caller_.Send("hello there\r");
  SysopTypes("hi caller");
  ASSERT_TRUE(ReadUntil("hi caller")) << Received();
  SysopPresses("Escape");
  ASSERT_TRUE(ReadUntil("Now Returning To Loopback BBS")) << Received();
  EXPECT_NE(caller_.received().find("The SysOp has terminated chat mode\r\n"), std::string::npos);
  EXPECT_NE(caller_.received().find("Thank you for using Velmora\r\n"), std::string::npos);
  // From the line chat's first form feed on, plain text only: no escape
  // sequence reaches a caller without ANSI.
  const std::size_t chat_start = caller_.received().find('\f');
  ASSERT_NE(chat_start, std::string::npos);
  EXPECT_EQ(caller_.received().find('\033', chat_start), std::string::npos)
      << ::testing::PrintToString(caller_.received());
  EXPECT_EQ(pane_->WaitForExit(kPatienceMs), 0) << pane_->Text();
  EXPECT_NE(Log().find("SysOp Chatted with user [ASCii]"), std::string::npos);
}

}  // namespace
