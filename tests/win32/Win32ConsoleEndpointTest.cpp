// The door's console endpoint on Windows, over the node's named pipe: a
// console attaches and sees the door's screen, its keys reach the door
// naming it, the handles the door's wait watches are signalled when a
// console comes or sends, a console that goes is let go, and the end of
// the door takes its marker away.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Screen.h"
#include "platform/VirtualClock.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "platform/testing/TempDirectory.h"
#include "platform/win32/Win32WaitHandle.h"
#include "sysop_console/ConsoleClient.h"
#include "sysop_console/ConsoleEndpoint.h"
#include "tests/support/WaitUntil.h"

namespace vel::sysop_console {
namespace {

using platform::testing::WaitUntil;

class Win32ConsoleEndpoint : public ::testing::Test {
 protected:
  void SetUp() override {
    endpoint_ = ConsoleEndpoint::Open(path_, door_screen_, clock_, vel::platform::kNoTermination).endpoint;
    ASSERT_NE(endpoint_, nullptr);
    ASSERT_TRUE(endpoint_->listening());
    endpoint_->SetStatus(4, "Jane Doe", true);
  }

  // Whether one of the handles the door's wait watches is signalled within ms.
  bool DoorWakes(DWORD ms) const {
    std::vector<HANDLE> handles;
    for (const int handle : endpoint_->WaitHandles())
      handles.push_back(platform::win32::HandleFromWait(handle));
    if (handles.empty()) return false;
    return ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, ms) <
           WAIT_OBJECT_0 + handles.size();
  }

  // The text of a row as the console has been sent it so far.
  static std::string RowText(const std::vector<Frame>& frames, int row) {
    std::string text(80, ' ');
    for (const Frame& frame : frames) {
      if (frame.type != FrameType::kCells) continue;
      const auto run = DecodeCells(frame.payload);
      if (!run || run->row != row) continue;
      for (std::size_t i = 0; i < run->cells.size(); ++i)
        text[run->column - 1 + i] = static_cast<char>(run->cells[i].ch);
    }
    return text;
  }

  platform::testing::TempDirectory dir_;
  std::string path_ = platform::console_socket::ConsoleSocketPath(dir_.path(), 4);
  platform::VirtualClock clock_;
  platform::Screen door_screen_;
  std::unique_ptr<ConsoleEndpoint> endpoint_;
};

TEST_F(Win32ConsoleEndpoint, AConsoleSeesTheScreenTypesForTheDoorAndIsLetGoWhenItLeaves) {
  EXPECT_EQ(platform::console_socket::ConsoleNodes(dir_.path()), std::vector<int>{4});
  std::string refusal;
  auto console = ConsoleClient::Connect(path_, vel::platform::kNoTermination, &refusal);
  ASSERT_NE(console, nullptr) << refusal;
  ASSERT_TRUE(DoorWakes(5000)) << "a console connecting wakes the door's wait";
  endpoint_->Poll();
  ASSERT_TRUE(console->Send(FrameType::kAttach, EncodeVersion()));
  ASSERT_TRUE(DoorWakes(5000)) << "a console sending wakes the door's wait";

  door_screen_.GotoXY(1, 3);
  door_screen_.Write("Chat with Jane Doe");
  door_screen_.Flush();
  std::vector<Frame> frames;
  ASSERT_TRUE(WaitUntil(
      [&] {
        endpoint_->Poll();
        console->Poll();
        while (auto frame = console->Next()) frames.push_back(std::move(*frame));
        return RowText(frames, 3).starts_with("Chat with Jane Doe");
      },
      platform::testing::kEffectWaitMs, 1));
  ASSERT_FALSE(frames.empty());
  const auto hello = DecodeHello(frames.front().payload);
  ASSERT_TRUE(hello.has_value());
  EXPECT_EQ(hello->node, 4);
  EXPECT_EQ(hello->caller_name, "Jane Doe");
  EXPECT_EQ(endpoint_->attached_count(), 1u);

  ASSERT_TRUE(console->Send(FrameType::kKeys, std::vector<std::uint8_t>{'y', 0, 0x2D}));
  std::vector<platform::KeyEvent> keys;
  ASSERT_TRUE(WaitUntil(
      [&] {
        endpoint_->Poll();
        while (auto key = endpoint_->TakeKeyEvent()) keys.push_back(*key);
        return keys.size() >= 2;
      },
      platform::testing::kEffectWaitMs, 1));
  EXPECT_EQ(keys[0].code, 'y');
  EXPECT_FALSE(keys[0].extended);
  EXPECT_TRUE(keys[1].extended);
  EXPECT_EQ(keys[1].code, 0x2D);
  EXPECT_FALSE(keys[0].source.own_terminal()) << "the key names the console it came from";

  console.reset();
  ASSERT_TRUE(WaitUntil(
      [&] {
        endpoint_->Poll();
        return endpoint_->attached_count() == 0;
      },
      platform::testing::kEffectWaitMs, 1));

  // The call is over: the node is free for the next door, which listens at once.
  endpoint_->Release();
  EXPECT_FALSE(endpoint_->listening());
  EXPECT_FALSE(std::filesystem::exists(path_));
  platform::Screen next_screen;
  auto next = ConsoleEndpoint::Open(path_, next_screen, clock_, vel::platform::kNoTermination).endpoint;
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->listening());
}

}  // namespace
}  // namespace vel::sysop_console
