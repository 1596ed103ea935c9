// A door's console end on a real pipe, for scripts/windows-test.sh to try
// velmora-console.exe against as a SysOp would (run with
// VELMORA_TEST_STAND_IN_DOOR set to the console directory; skipped
// otherwise): it answers listings, keeps a watching console told (its
// Hello), and serves the first console that attaches a screen, takes its
// keys, plays a tone, and ends once that console detaches.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "platform/console_socket/win32/Win32ConsolePipe.h"
#include "platform/win32/Win32WaitHandle.h"
#include "sysop_console/ConsoleProtocol.h"

namespace vel::platform::console_socket::win32 {
namespace {

using sysop_console::Frame;
using sysop_console::FrameType;

// Counted afresh by each call of Next, so it limits the wait for one frame and not the whole
// session.
constexpr auto kGiveUp = std::chrono::seconds(60);

// Owns one console's link together with the reader that holds its partly received frames, so both
// move as one when a watcher is stored. Dropping the object lets go of the link.
class StandInConsole {
 public:
  explicit StandInConsole(std::unique_ptr<ConsoleLink> link) : link_(std::move(link)) {}

  void Send(FrameType type, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> bytes;
    sysop_console::AppendFrame(bytes, type, payload);
    SendBytes(bytes);
  }

  // SendNow may take only part of the bytes: if it takes 60 of 100, the next round offers the
  // remaining 40. Returns void because ASSERT_TRUE can only be used in such a function.
  void SendBytes(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const auto n = link_->SendNow(bytes.subspan(sent));
      ASSERT_TRUE(n.has_value()) << "the console went while the door sent";
      sent += *n;
      if (sent < bytes.size()) link_->WaitToSend(1000);
    }
  }

  // Draws from column 1, one cell for each byte of the text, all with the same attribute.
  void Text(int row, const std::string& text, std::uint8_t attribute) {
    std::vector<platform::Cell> cells;
    for (const char c : text) cells.push_back(platform::Cell{static_cast<std::uint8_t>(c), attribute});
    std::vector<std::uint8_t> frame;
    sysop_console::AppendCells(frame, row, 1, cells);
    SendBytes(frame);
  }

  // The next frame, or nothing once the console has gone or the time is up.
  std::optional<Frame> Next() {
    const auto end = std::chrono::steady_clock::now() + kGiveUp;
    while (std::chrono::steady_clock::now() < end) {
      // Frames already read come out before gone_ is looked at, so what a console sent just before
      // leaving, such as its detach, is still delivered.
      if (auto frame = reader_.Next()) return frame;
      if (gone_) return std::nullopt;
      // Waits in slices of a second so that the deadline above is checked even when the console
      // stays silent.
      if (::WaitForSingleObject(platform::win32::HandleFromWait(link_->WaitHandle()), 1000) != WAIT_OBJECT_0)
        continue;
      std::vector<std::uint8_t> bytes;
      // The bytes are fed to the reader even when this receive reports the console gone; the next
      // round then hands out any complete frame before giving up.
      gone_ = !link_->ReceiveNow(bytes, 16 * 1024);
      if (!reader_.Feed(bytes)) return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  std::unique_ptr<ConsoleLink> link_;
  sysop_console::FrameReader reader_;
  bool gone_ = false;
};

TEST(ConsoleStandInDoor, ServesTheFirstConsoleThatAttachesUntilItDetaches) {
  const auto directory = ProcessEnvironment().Get("VELMORA_TEST_STAND_IN_DOOR");
  if (!directory) GTEST_SKIP() << "run by scripts/windows-test.sh for velmora-console.exe";
  auto made = PipeListener::Listen(ConsoleSocketPath(*directory, 1));
  ASSERT_NE(made.listener, nullptr) << made.problem;
  sysop_console::HelloInfo hello;
  hello.node = 1;
  hello.page_waiting = true;
  hello.has_keyboard = true;
  hello.caller_name = "Jo Caller";
  // Keeps the watching consoles' links open while the loop serves others; without it each would be
  // dropped at the end of its round.
  std::vector<StandInConsole> watchers;
  for (;;) {
    ASSERT_EQ(::WaitForSingleObject(platform::win32::HandleFromWait(made.listener->WaitHandle()), 60'000),
              WAIT_OBJECT_0)
        << "no console came";
    auto taken = made.listener->Accept();
    ASSERT_NE(taken.link, nullptr);
    StandInConsole console(std::move(taken.link));
    // The Hello goes out before anything is read, so a console that only queries already has its
    // answer when its link is dropped by the continue below.
    console.Send(FrameType::kHello, sysop_console::EncodeHello(hello));
    const auto first = console.Next();
    ASSERT_TRUE(first.has_value());
    if (first->type == FrameType::kQuery) continue;  // a listing
    if (first->type == FrameType::kWatch) {
      // Moved out of the loop's local, which would otherwise take the link with it.
      watchers.push_back(std::move(console));
      continue;
    }
    ASSERT_EQ(first->type, FrameType::kAttach);
    console.Text(1, "Velmora stand-in door: type hi", 0x1E);
    console.Text(25, " Jo Caller is paging the SysOp ", 0x70);
    console.Send(FrameType::kCursor, sysop_console::EncodeCursor({1, 2, true, true}));
    std::string typed;
    bool detached = false;
    while (!detached) {
      const auto frame = console.Next();
      ASSERT_TRUE(frame.has_value()) << "the console went without detaching; typed: " << typed;
      if (frame->type == FrameType::kKeys) {
        typed.append(frame->payload.begin(), frame->payload.end());
        // Tested on all the keys so far, as they may come one to a frame: "h" alone does nothing,
        // and the "i" that follows sets off the reply.
        if (typed.ends_with("hi")) {
          console.Text(3, "You typed: " + typed, 0x0F);
          console.Send(FrameType::kTone, sysop_console::EncodeTone(440));
          console.Send(FrameType::kTone, sysop_console::EncodeTone(0));
        }
      }
      // The only way out of the loop without a failure; a console that vanishes makes Next return
      // nothing and fails the assertion above.
      detached = frame->type == FrameType::kDetach;
    }
    // Stricter than the test for the reply: "xhi" would be answered but fails here.
    EXPECT_EQ(typed, "hi");
    return;
  }
}

}  // namespace
}  // namespace vel::platform::console_socket::win32
