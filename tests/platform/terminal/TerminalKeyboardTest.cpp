#include "platform/terminal/TerminalKeyboard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>

#include "platform/RealClock.h"
#include "platform/Termination.h"
#include "platform/terminal/TerminalDevice.h"

namespace vel::platform::terminal {
namespace {

// A terminal keyboard on a pseudo-terminal the test types into.
class TerminalKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int slave = -1;
    ASSERT_EQ(openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
    device_ = TerminalDevice::FromDescriptors(slave, dup(slave), "xterm", true, kNoTermination);
    ASSERT_NE(device_, nullptr);
    // Keys one by one, as the door reads them.
    device_->SetMode(TerminalDevice::Mode::kFullScreen);
    keyboard_ = std::make_unique<TerminalKeyboard>(device_.get(), clock_, kept_, false);
  }
  void TearDown() override {
    keyboard_.reset();
    device_.reset();
    if (master_ >= 0) close(master_);
  }
  // Types and waits until the terminal has it to read.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    pollfd p{device_->input_fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, -1), 1);
  }

  RealClock clock_;
  KeptScrollLock kept_;
  int master_ = -1;
  std::unique_ptr<TerminalDevice> device_;
  std::unique_ptr<TerminalKeyboard> keyboard_;
};

TEST_F(TerminalKeyboardTest, AKeyIsReadWhenTheWaitReportsItsTerminalReady) {
  Type("a");
  // Asking for keys does not look at the terminal: the wait does.
  EXPECT_FALSE(keyboard_->KeyPressed());
  // A wait that found other handles ready leaves the terminal unread.
  const std::array<int, 1> others{device_->input_fd() + 1000};
  keyboard_->TakeReady(others);
  EXPECT_FALSE(keyboard_->KeyPressed());
  const std::array<int, 1> ready{device_->input_fd()};
  keyboard_->TakeReady(ready);
  ASSERT_TRUE(keyboard_->KeyPressed());
  EXPECT_EQ(keyboard_->ReadKey(), 'a');
  EXPECT_FALSE(keyboard_->KeyPressed());
}

TEST_F(TerminalKeyboardTest, ALoopThatNeverWaitsGetsTheKeyThroughPoll) {
  Type("xy");
  keyboard_->Poll();
  ASSERT_TRUE(keyboard_->KeyPressed());
  EXPECT_EQ(keyboard_->ReadKey(), 'x');
  ASSERT_TRUE(keyboard_->KeyPressed());
  EXPECT_EQ(keyboard_->ReadKey(), 'y');
  EXPECT_FALSE(keyboard_->KeyPressed());
}

}  // namespace
}  // namespace vel::platform::terminal
