// A terminal handed over to a running program (what an attached console
// does): a headless host starts drawing there and reading its keys, and goes
// back to headless when it leaves. A pseudo-terminal plays the console.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/RealHost.h"
#include "platform/Termination.h"
#include "platform/terminal/TerminalDevice.h"

namespace vel::platform::terminal {
namespace {

// Far beyond the test's timeout: a terminal that never shows what it should
// is a hung test, never a flaky one.
constexpr int kForever_ms = 1'000'000'000;

// Reads what the console's terminal shows until `text` has come.
std::string ReadUntil(int master, const std::string& text) {
  std::string seen;
  char buffer[4096];
  while (seen.find(text) == std::string::npos) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, kForever_ms) <= 0) break;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return seen;
}

// The host made here has no terminal of its own, whatever this test runs in.
class HeadlessHost {
 public:
  HeadlessHost() {
    if (const char* value = std::getenv("VELMORA_CONSOLE")) saved_ = value;
    setenv("VELMORA_CONSOLE", "headless", 1);
    real_ = MakeRealHost(nullptr, nullptr);
  }
  ~HeadlessHost() {
    real_.reset();
    if (saved_) {
      setenv("VELMORA_CONSOLE", saved_->c_str(), 1);
    } else {
      unsetenv("VELMORA_CONSOLE");
    }
  }
  RealHost* operator->() { return real_.get(); }

 private:
  std::optional<std::string> saved_;
  std::unique_ptr<RealHost> real_;
};

TEST(AttachedTerminal, AHeadlessHostDrawsAndReadsKeysThereUntilItLeaves) {
  HeadlessHost real;
  Host& host = real->host();
  ASSERT_TRUE(real->headless());
  host.screen.Write("before anyone looks\r\n");

  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  auto device = TerminalDevice::FromDescriptors(slave, dup(slave), "xterm", true, kNoTermination);
  ASSERT_NE(device, nullptr);
  const RealHost::TerminalId id = real->AttachTerminal(std::move(device));
  EXPECT_FALSE(real->headless());

  host.screen.BeginFullScreen();
  host.screen.PutText(10, 5, "Paging the SysOp", 0x1E);
  host.screen.Flush();
  EXPECT_NE(ReadUntil(master, "Paging the SysOp").find("Paging the SysOp"), std::string::npos);

  ASSERT_EQ(write(master, "c", 1), 1);
  while (!host.keyboard.KeyPressed()) host.waiter.WaitForInput(kForever_ms);
  EXPECT_EQ(host.keyboard.ReadKey(), 'c');

  real->DetachTerminal(id);
  EXPECT_TRUE(real->headless());
  EXPECT_FALSE(host.keyboard.KeyPressed());
  close(master);
}

// No signal tells the door of a resize of a terminal handed over from
// elsewhere (it is not the door's controlling terminal): the next screen
// shown there follows the new size all the same.
TEST(AttachedTerminal, AResizeIsFollowedWithoutASignal) {
  HeadlessHost real;
  Host& host = real->host();
  int master = -1, slave = -1;
  winsize full{25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &full), 0);
  auto device = TerminalDevice::FromDescriptors(slave, dup(slave), "xterm", true, kNoTermination);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->resizes_signalled());
  real->AttachTerminal(std::move(device));
  host.screen.BeginFullScreen();
  host.screen.PutText(10, 25, "F1 Help", 0x1E);
  host.screen.Flush();
  ASSERT_NE(ReadUntil(master, "F1 Help").find("F1 Help"), std::string::npos);

  winsize short_one{20, 80, 0, 0};
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &short_one), 0);
  host.screen.PutText(10, 24, "typed", 0x0F);
  host.screen.Flush();
  const std::string notice = "80 x 25 needed: rows 1 to 6 are not shown";
  EXPECT_NE(ReadUntil(master, notice).find(notice), std::string::npos);
  close(master);
}

TEST(AttachedTerminal, DescriptorsThatAreNoTerminalAreRefusedAndClosed) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  EXPECT_EQ(TerminalDevice::FromDescriptors(p[0], p[1], "xterm", true, kNoTermination), nullptr);
  EXPECT_EQ(fcntl(p[0], F_GETFD), -1);
  EXPECT_EQ(fcntl(p[1], F_GETFD), -1);
}

}  // namespace
}  // namespace vel::platform::terminal
