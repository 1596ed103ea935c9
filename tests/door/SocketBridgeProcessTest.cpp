// The door behind velmora-socket-bridge, as a BBS whose door module names a
// local port meets it: the BBS listens, the bridge connects and runs the
// door with the connection as its raw caller's line (/H:3 /R), and the
// caller's hang-up (the BBS closing the connection) ends the door with 7.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/comm/LoopbackListener.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TcpCaller.h"

namespace vel::door::testing {
namespace {

constexpr int kWaitMs = 20'000;

// What the door has sent on the BBS's end, until it holds `text` or the time is up.
bool ReadUntil(int fd, const std::string& text, std::string& received) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (received.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

TEST(SocketBridgeProcess, TheDoorRunsOnTheConnectionRawAndSeesTheHangUp) {
  const std::string bridge = platform::testing::BuiltProgram("tools/velmora-socket-bridge");
  const std::string door = platform::testing::BuiltProgram("door/Velmora");
  if (bridge.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  const DoorDirectory dir(PagingConfig(20));
  dir.WriteDoor32("0");
  const int port = platform::testing::FreeLoopbackPort();
  std::string why_not;
  const auto listener = platform::comm::LoopbackListener::Listen(port, platform::kNoTermination, why_not);
  ASSERT_NE(listener, nullptr) << why_not;

  platform::testing::ProgramLaunch launch;
  launch.program = bridge;
  launch.args = {std::to_string(port), "--", door, "/D:" + dir.path()};
  launch.dir = dir.path();
  launch.env = {{"VELMORA_CONSOLE", "headless"}, {"VELMORA_SOUND", "none"}};
  platform::testing::ProgramRun run;
  std::thread bbs([&] { run = platform::testing::RunProgram(launch, kWaitMs); });
  const platform::comm::AcceptedSocket caller = listener->Accept(why_not);
  std::string received;
  const bool reason_asked = caller.valid() && ReadUntil(caller.handle(), std::string(79, '\xFA'), received);
  // Raw bytes: 0xFF is no telnet command here, so the B after it arrives.
  if (reason_asked)
    caller.Send(
        "A\xFF"
        "B");
  const bool echoed = reason_asked && ReadUntil(caller.handle(), "B", received);
  if (caller.valid()) shutdown(caller.handle(), SHUT_RDWR);
  bbs.join();
  ASSERT_TRUE(caller.valid()) << why_not;
  EXPECT_TRUE(reason_asked) << received << run.errors;
  EXPECT_TRUE(echoed) << received;
  ASSERT_TRUE(run.ended) << run.output << run.errors;
  EXPECT_EQ(run.exit_code, 7) << run.errors;
  EXPECT_NE(dir.Read("VELMORA.LOG").find("VEL- Ann Lee exited Velmora"), std::string::npos);
}

TEST(SocketBridgeProcess, APortNobodyListensOnIsSaid) {
  const std::string bridge = platform::testing::BuiltProgram("tools/velmora-socket-bridge");
  if (bridge.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  const int port = platform::testing::FreeLoopbackPort();
  const auto run = platform::testing::RunProgram({bridge, {std::to_string(port)}, ".", {}}, kWaitMs);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.errors.find("cannot connect to 127.0.0.1:" + std::to_string(port)), std::string::npos)
      << run.errors;
}

}  // namespace
}  // namespace vel::door::testing
