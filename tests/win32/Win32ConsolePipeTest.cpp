// The console's named pipe on Windows: who may open it (its DACL), whom the
// console trusts to serve it, frames both ways through a real pipe, and the
// node's marker that --list finds. Wine runs every process as one user and
// keeps no first-instance rule, so a pipe served by another user, a door
// refused by the DACL and a name squatted before the door are Windows'
// own to show; here the decision is checked on the users it is given.

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Termination.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "platform/console_socket/win32/Win32ConsolePipe.h"
#include "platform/testing/TempDirectory.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WaitHandle.h"
#include "sysop_console/ConsoleClient.h"
#include "sysop_console/ConsoleProtocol.h"

namespace vel::platform::console_socket::win32 {
namespace {

using sysop_console::ConsoleClient;
using sysop_console::Frame;
using sysop_console::FrameType;

class ConsolePipe : public ::testing::Test {
 protected:
  std::string NodePath(int node) const { return ConsoleSocketPath(dir_.path(), node); }

  // The door's end of the next console that connects, waiting for it as the door's wait would.
  static std::unique_ptr<ConsoleLink> AcceptWithin(PipeListener& listener, DWORD ms) {
    if (::WaitForSingleObject(platform::win32::HandleFromWait(listener.WaitHandle()), ms) != WAIT_OBJECT_0)
      return nullptr;
    return listener.Accept().link;
  }

  static bool Signalled(int wait_handle, DWORD ms) {
    return ::WaitForSingleObject(platform::win32::HandleFromWait(wait_handle), ms) == WAIT_OBJECT_0;
  }

  testing::TempDirectory dir_;
};

TEST_F(ConsolePipe, OnlyTheDoorsUserAndTheAdministratorsMayOpenIt) {
  auto made = PipeListener::Listen(NodePath(1));
  ASSERT_NE(made.listener, nullptr) << made.problem;
  const HANDLE pipe = ::CreateFileW(platform::win32::Widen(PipeNameOf(NodePath(1))).c_str(), READ_CONTROL, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor),
            ERROR_SUCCESS);
  ASSERT_NE(dacl, nullptr) << "a null DACL would let everyone in";
  std::vector<std::wstring> allowed;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, i, &ace));
    const auto* header = static_cast<ACE_HEADER*>(ace);
    ASSERT_EQ(header->AceType, ACCESS_ALLOWED_ACE_TYPE);
    LPWSTR sid = nullptr;
    ASSERT_TRUE(::ConvertSidToStringSidW(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, &sid));
    allowed.emplace_back(sid);
    ::LocalFree(sid);
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
  ::LocalFree(descriptor);
  ::CloseHandle(pipe);
  EXPECT_EQ(allowed, (std::vector<std::wstring>{OwnUserSid(), L"S-1-5-32-544"}));
  EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "nothing inherited from above may widen it";
  EXPECT_TRUE(OwnUserSid().starts_with(L"S-1-5-"));
}

TEST_F(ConsolePipe, TheConsoleTrustsOnlyItsOwnUserSystemOrAnAdministrator) {
  const std::wstring own = L"S-1-5-21-1-2-3-1000";
  struct Case {
    const char* who;
    PipeServer server;
    bool trusted;
  };
  const std::vector<Case> cases = {
      {"the console's own user", {10, own, false}, true},
      {"SYSTEM (a BBS run as a service)", {11, L"S-1-5-18", false}, true},
      {"another user who is an administrator", {12, L"S-1-5-21-1-2-3-500", true}, true},
      {"another user", {13, L"S-1-5-21-1-2-3-1001", false}, false},
      {"another machine's user of the same number", {14, L"S-1-5-21-9-9-9-1000", false}, false},
      {"a server whose user cannot be read", {15, L"", false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    EXPECT_EQ(TrustsServer(c.server, own), c.trusted);
  }
}

TEST_F(ConsolePipe, TheConsoleFindsWhoServesThePipeAndConnectsToItsOwnUsersDoor) {
  auto made = PipeListener::Listen(NodePath(1));
  ASSERT_NE(made.listener, nullptr) << made.problem;
  DoorConnection door = ConnectToDoor(NodePath(1), kNoTermination);
  ASSERT_NE(door.link, nullptr) << door.refusal;
  EXPECT_EQ(door.refusal, "");
  auto door_end = AcceptWithin(*made.listener, 5000);
  ASSERT_NE(door_end, nullptr);

  // The server's process and user, as the console reads them.
  const HANDLE pipe = ::CreateFileW(platform::win32::Widen(PipeNameOf(NodePath(1))).c_str(),
                                    GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const auto server = ServerOf(pipe);
  ::CloseHandle(pipe);
  ASSERT_TRUE(server.has_value());
  EXPECT_EQ(server->pid, ::GetCurrentProcessId());
  EXPECT_EQ(server->user_sid, OwnUserSid());

  // Nothing listens on another node: no door, and no refusal either.
  DoorConnection none = ConnectToDoor(NodePath(2), kNoTermination);
  EXPECT_EQ(none.link, nullptr);
  EXPECT_EQ(none.refusal, "");
}

TEST_F(ConsolePipe, FramesGoBothWaysAndEachEndSeesTheOtherGo) {
  auto made = PipeListener::Listen(NodePath(3));
  ASSERT_NE(made.listener, nullptr) << made.problem;
  std::string refusal;
  auto console = ConsoleClient::Connect(NodePath(3), vel::platform::kNoTermination, &refusal);
  ASSERT_NE(console, nullptr) << refusal;
  auto door = AcceptWithin(*made.listener, 5000);
  ASSERT_NE(door, nullptr);

  // More than the pipe holds at once: the door's sends take what fits and
  // the rest once the console reads, as a socket's would.
  std::vector<std::uint8_t> screen;
  sysop_console::HelloInfo hello;
  hello.node = 3;
  hello.caller_name = "Jo \x01\x1B[2J";
  sysop_console::AppendFrame(screen, FrameType::kHello, sysop_console::EncodeHello(hello));
  std::vector<platform::Cell> row(80);
  for (int i = 0; i < 3000; ++i) {
    for (auto& cell : row)
      cell = platform::Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 4)};
    sysop_console::AppendCells(screen, 1 + i % 25, 1, row);
  }
  ASSERT_GT(screen.size(), 400u * 1024);
  std::size_t sent = 0;
  std::vector<Frame> frames;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (frames.size() < 3001 && std::chrono::steady_clock::now() < give_up) {
    if (sent < screen.size()) {
      const auto n = door->SendNow(std::span(screen).subspan(sent));
      ASSERT_TRUE(n.has_value());
      sent += *n;
    }
    // The console's handle is what the door's wait watches.
    if (!Signalled(console->WaitHandle(), 100)) continue;
    ASSERT_TRUE(console->Poll());
    while (auto frame = console->Next()) frames.push_back(std::move(*frame));
  }
  ASSERT_EQ(frames.size(), 3001u);
  EXPECT_EQ(sent, screen.size());
  const auto decoded = sysop_console::DecodeHello(frames[0].payload);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->caller_name, hello.caller_name);
  const auto last = sysop_console::DecodeCells(frames.back().payload);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->row, 1 + 2999 % 25);
  EXPECT_EQ(last->cells.front().ch, static_cast<std::uint8_t>(2999));

  // The console's keys reach the door.
  const std::vector<std::uint8_t> keys = {'y', 0, 0x23};
  ASSERT_TRUE(console->Send(FrameType::kKeys, keys));
  ASSERT_TRUE(Signalled(door->WaitHandle(), 5000));
  std::vector<std::uint8_t> got;
  ASSERT_TRUE(door->ReceiveNow(got, 16 * 1024));
  sysop_console::FrameReader reader;
  ASSERT_TRUE(reader.Feed(got));
  const auto typed = reader.Next();
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(typed->type, FrameType::kKeys);
  EXPECT_EQ(typed->payload, keys);

  // The console leaves: the door's wait wakes and its receive says so.
  console.reset();
  ASSERT_TRUE(Signalled(door->WaitHandle(), 5000));
  std::vector<std::uint8_t> rest;
  EXPECT_FALSE(door->ReceiveNow(rest, 16 * 1024));
  EXPECT_FALSE(door->SendNow(keys).has_value());

  // And the other way: a console whose door goes sees it.
  auto second = ConsoleClient::Connect(NodePath(3), vel::platform::kNoTermination, &refusal);
  ASSERT_NE(second, nullptr) << refusal;
  auto second_door = AcceptWithin(*made.listener, 5000);
  ASSERT_NE(second_door, nullptr);
  second_door.reset();
  ASSERT_TRUE(Signalled(second->WaitHandle(), 5000));
  EXPECT_FALSE(second->Poll());
  EXPECT_FALSE(second->WaitFrame(100).has_value());
}

TEST_F(ConsolePipe, ADoorsMarkerListsItsNodeAndGoesWithTheDoor) {
  EXPECT_TRUE(ConsoleNodes(dir_.path()).empty());
  // A marker a killed door left is taken over.
  std::ofstream(NodePath(7)) << "";
  {
    auto seven = PipeListener::Listen(NodePath(7));
    auto two = PipeListener::Listen(NodePath(2));
    ASSERT_NE(seven.listener, nullptr) << seven.problem;
    ASSERT_NE(two.listener, nullptr) << two.problem;
    std::ofstream(dir_.path() + "\\node12x.pipe") << "";
    std::ofstream(dir_.path() + "\\nodes.txt") << "";
    EXPECT_EQ(ConsoleNodes(dir_.path()), (std::vector<int>{2, 7}));
  }
  EXPECT_TRUE(ConsoleNodes(dir_.path()).empty());
  EXPECT_EQ(ConnectToDoor(NodePath(7), kNoTermination).link, nullptr);
  // A directory that cannot hold the marker: no listener, and why.
  auto nowhere = PipeListener::Listen(dir_.path() + "\\missing\\node1.pipe");
  EXPECT_EQ(nowhere.listener, nullptr);
  EXPECT_FALSE(nowhere.held);
  EXPECT_NE(nowhere.problem.find("missing"), std::string::npos) << nowhere.problem;
}

TEST_F(ConsolePipe, ThePipesNameComesFromTheNodesPathWhateverItsSpelling) {
  const std::string name = PipeNameOf("C:\\BBS\\Run\\node1.pipe");
  EXPECT_EQ(name.rfind("\\\\.\\pipe\\velmora-", 0), 0u) << name;
  EXPECT_EQ(name.size(), std::string("\\\\.\\pipe\\velmora-").size() + 16);
  EXPECT_EQ(PipeNameOf("c:/bbs/run/NODE1.PIPE"), name);
  EXPECT_EQ(PipeNameOf("C:\\BBS\\Doors\\..\\Run\\node1.pipe"), name);
  EXPECT_NE(PipeNameOf("C:\\BBS\\Run\\node2.pipe"), name);
  EXPECT_NE(PipeNameOf("D:\\BBS\\Run\\node1.pipe"), name);
}

}  // namespace
}  // namespace vel::platform::console_socket::win32
