// The built door in a chat as a SysOp and a caller try it: the door runs
// under the loopback door host in a tmux pane (the SysOp's terminal, his keys
// sent with send-keys), and this test is the telnet caller on the TCP socket.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "common/ConfigRecord.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/ShellOutput.h"
#include "tests/support/TcpCaller.h"

namespace {

using vel::platform::testing::ShellOutput;

constexpr int kPatienceMs = 20'000;

// The text without its ANSI sequences and telnet negotiations.
using vel::platform::testing::PlainCallerText;

vel::ConfigRecord LoopbackBbsConfig() {
  vel::ConfigRecord config = vel::door::testing::Door32Config();
  config.bbsName = "Loopback BBS";
  return config;
}

class ChatProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VELMORA_BUILD_DIR");
    if (build == nullptr) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
    if (ShellOutput("tmux -V 2>/dev/null").empty()) GTEST_SKIP() << "tmux not installed";
    build_ = build;
    tmux_ = "tmux -L velmora-chat-" + std::to_string(std::random_device{}()) + " -f /dev/null ";
  }
  void TearDown() override {
    if (caller_ >= 0) close(caller_);
    if (!tmux_.empty()) ShellOutput(tmux_ + "kill-server 2>/dev/null");
  }

  // The door host in a pane, serving one caller with a forced chat; then
  // this test dials in.
  void StartDoorAndCall(const std::string& door_switches = "/F", const std::string& host_switches = "") {
    const int port = vel::platform::testing::FreeLoopbackPort();
    const std::string dir = dir_.path();
    const std::string script = "cd '" + dir + "' && VEL='" + dir + "' VELMORA_SOUND=none " + build_ +
                               "/tools/velmora-door-host --once " + host_switches + " --port " + std::to_string(port) +
                               " --dir '" + dir + "' -- " + build_ + "/door/Velmora " + door_switches +
                               "; echo rc=\\$?; tmux wait-for -S done;" +
                               " tmux wait-for never";
    ShellOutput(tmux_ + "new-session -d -x 80 -y 25 -s t \"" + script + "\"");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    for (int attempt = 0; attempt < 200 && caller_ < 0; ++attempt) {
      const int s = socket(AF_INET, SOCK_STREAM, 0);
      if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        caller_ = s;
      } else {
        close(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    ASSERT_GE(caller_, 0) << "the door host never answered";
  }

  // Reads what the door sends until its plain text holds `wanted` (or the
  // line closes, or the door keeps quiet too long).
  bool ReadUntil(const std::string& wanted) {
    char buffer[4096];
    while (PlainCallerText(received_).find(wanted) == std::string::npos) {
      pollfd p{caller_, POLLIN, 0};
      if (poll(&p, 1, kPatienceMs) <= 0) return false;
      const ssize_t n = recv(caller_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  void Send(const std::string& text) { send(caller_, text.data(), text.size(), MSG_NOSIGNAL); }
  // Once the SysOp's screen shows the chat, his keys go to it.
  void SysopTypes(const std::string& keys) {
    for (int i = 0; i < 100 && Pane().find("Test Caller") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ShellOutput(tmux_ + "send-keys -t t " + keys);
  }
  std::string Pane() { return ShellOutput(tmux_ + "capture-pane -p -t t"); }
  bool DoorEnded() { return std::system(("timeout 20 " + tmux_ + "wait-for done").c_str()) == 0; }
  std::string Log() const { return dir_.Read("VELMORA.LOG"); }

  std::string build_;
  std::string tmux_;
  vel::door::testing::DoorDirectory dir_{LoopbackBbsConfig()};
  int caller_ = -1;
  std::string received_;
};

TEST_F(ChatProcessTest, TheSysopAndATelnetCallerChatAndEscEndsWithTheThankYouLines) {
  ASSERT_NO_FATAL_FAILURE(StartDoorAndCall());
  ASSERT_TRUE(ReadUntil("[Test Caller]")) << PlainCallerText(received_);
  Send("hello sysop");
  SysopTypes("-l 'hi caller'");
  ASSERT_TRUE(ReadUntil("hi caller")) << PlainCallerText(received_);
  // The caller's text reached the SysOp's screen, his own the caller's.
  for (int i = 0; i < 100 && Pane().find("hello sysop") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string chatting = Pane();
  EXPECT_NE(chatting.find("hello sysop"), std::string::npos) << chatting;
  EXPECT_NE(chatting.find("hi caller"), std::string::npos) << chatting;
  SysopTypes("Escape");
  EXPECT_TRUE(ReadUntil("Now Returning To Loopback BBS")) << PlainCallerText(received_);
  EXPECT_NE(PlainCallerText(received_).find("Thank you for using Velmora v3.80"), std::string::npos);
  ASSERT_TRUE(DoorEnded()) << Pane();
  EXPECT_NE(Pane().find("rc=0"), std::string::npos) << Pane();
  EXPECT_NE(Log().find(" VEL- Test Caller exited Velmora\r\n"), std::string::npos) << Log();
}

TEST_F(ChatProcessTest, TheCallerDroppingMidChatEndsTheDoorWithSeven) {
  ASSERT_NO_FATAL_FAILURE(StartDoorAndCall());
  ASSERT_TRUE(ReadUntil("[Test Caller]")) << PlainCallerText(received_);
  Send("bye");
  close(caller_);
  caller_ = -1;
  ASSERT_TRUE(DoorEnded()) << Pane();
  EXPECT_NE(Pane().find("rc=7"), std::string::npos) << Pane();
}

TEST_F(ChatProcessTest, InTheVerticalLayoutBothTypeInTheirColumns) {
  ASSERT_NO_FATAL_FAILURE(StartDoorAndCall("/F /V"));
  ASSERT_TRUE(ReadUntil("[Test Caller]")) << PlainCallerText(received_);
  Send("right side");
  SysopTypes("-l 'left side'");
  ASSERT_TRUE(ReadUntil("left side")) << PlainCallerText(received_) << Pane();
  for (int i = 0; i < 100 && Pane().find("right side") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(Pane().find("left side"), std::string::npos) << Pane();
  SysopTypes("Escape");
  EXPECT_TRUE(ReadUntil("Now Returning To Loopback BBS")) << PlainCallerText(received_);
  ASSERT_TRUE(DoorEnded()) << Pane();
  EXPECT_NE(Pane().find("rc=0"), std::string::npos) << Pane();
}

TEST_F(ChatProcessTest, ACallerWithoutAnsiChatsLineByLine) {
  ASSERT_NO_FATAL_FAILURE(StartDoorAndCall("/F", "--ascii"));
  ASSERT_TRUE(ReadUntil("Is Here To Chat : ")) << PlainCallerText(received_);
  Send("hello there\r");
  SysopTypes("-l 'hi caller'");
  ASSERT_TRUE(ReadUntil("hi caller")) << PlainCallerText(received_);
  SysopTypes("Escape");
  ASSERT_TRUE(ReadUntil("Now Returning To Loopback BBS")) << PlainCallerText(received_);
  EXPECT_NE(received_.find("The SysOp has terminated chat mode\r\n"), std::string::npos);
  EXPECT_NE(received_.find("Thank you for using Velmora\r\n"), std::string::npos);
  // From the line chat's first form feed on, plain text only: no escape
  // sequence reaches a caller without ANSI.
  const std::size_t chat_start = received_.find('\f');
  ASSERT_NE(chat_start, std::string::npos);
  EXPECT_EQ(received_.find('\033', chat_start), std::string::npos) << ::testing::PrintToString(received_);
  ASSERT_TRUE(DoorEnded()) << Pane();
  EXPECT_NE(Pane().find("rc=0"), std::string::npos) << Pane();
  EXPECT_NE(Log().find("SysOp Chatted with user [ASCii]"), std::string::npos);
}

}  // namespace
