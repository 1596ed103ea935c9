// Keys typed on a real terminal through the real waiter: a lone ESC can only
// be told from the start of a sequence by waiting, and a key wait with a
// deadline far off still delivers it once that short wait is over. A
// pseudo-terminal plays the SysOp's terminal.

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "doorio/DoorIo.h"
#include "platform/RealHost.h"
#include "platform/Termination.h"
#include "platform/terminal/TerminalDevice.h"
#include "platform/terminal/TerminalKeyDecoder.h"

namespace vel::doorio {
namespace {

class NoEnding final : public SessionEnding {
 public:
  [[noreturn]] void EndSession(int) override { std::abort(); }
};

// Far beyond the test's timeout: a wait that misses the ESC's moment shows
// up as a hung test, never as a flaky one.
constexpr std::int64_t kFarOff_ms = 1'000'000'000;

// A headless door host with a pseudo-terminal attached as its console.
class TerminalHost {
 public:
  TerminalHost() {
    if (const char* value = std::getenv("VELMORA_CONSOLE")) saved_ = value;
    setenv("VELMORA_CONSOLE", "headless", 1);
    platform::RealHostOptions options;
    options.sysop_key_stand_ins = true;
    real_ = platform::MakeRealHost(nullptr, nullptr, options);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
    if (auto device = platform::terminal::TerminalDevice::FromDescriptors(slave, dup(slave), "xterm", true,
                                                                          platform::kNoTermination)) {
      real_->AttachTerminal(std::move(device));
    }
    real_->host().screen.BeginFullScreen();
  }
  ~TerminalHost() {
    real_.reset();
    if (master_ >= 0) close(master_);
    if (saved_) {
      setenv("VELMORA_CONSOLE", saved_->c_str(), 1);
    } else {
      unsetenv("VELMORA_CONSOLE");
    }
  }
  bool attached() const { return master_ >= 0 && !real_->headless(); }
  platform::Host& host() { return real_->host(); }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

 private:
  std::optional<std::string> saved_;
  std::unique_ptr<platform::RealHost> real_;
  int master_ = -1;
};

TEST(TerminalKeyWait, ALoneEscComesAfterItsShortWaitWhileTheDoorWaitsForLonger) {
  struct Case {
    const char* name;
    std::string typed;
    platform::KeyEvent key;
    bool decided_by_waiting;
  };
  const Case cases[] = {
      {"lone ESC", "\x1b", {platform::KeySide::kLocal, false, platform::key::kEscape}, true},
      {"ALT-X", "\x1bx", {platform::KeySide::kLocal, true, platform::scan::AltLetter('X')}, false},
      {"F1", "\x1bOP", {platform::KeySide::kLocal, true, platform::scan::kF1}, false},
  };
  TerminalHost terminal;
  ASSERT_TRUE(terminal.attached());
  NoEnding ending;
  DoorIo io(terminal.host(), ending);
  ASSERT_TRUE(io.Open(0, 0, 60));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t start = terminal.host().clock.MonotonicMs();
    terminal.Type(c.typed);
    const DoorEvent event = io.Next(Listen::kBothSides, start + kFarOff_ms);
    const std::int64_t took_ms = terminal.host().clock.MonotonicMs() - start;
    ASSERT_TRUE(event.is_key());
    EXPECT_EQ(event.key, c.key);
    if (c.decided_by_waiting) {
      EXPECT_GE(took_ms, platform::terminal::TerminalKeyDecoder::kEscapeWaitMs);
    }
  }
}

}  // namespace
}  // namespace vel::doorio
