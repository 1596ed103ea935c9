#include "platform/RealWaiter.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "platform/RealClock.h"

namespace vel::platform {
namespace {

// A keyboard whose ESC-style deadline and key are set by the test.
class FakeKeyboard final : public WaitableKeyboard {
 public:
  explicit FakeKeyboard(const Clock& clock) : clock_(clock) {}
  bool KeyPressed() override { return key_waiting_; }
  std::uint8_t ReadKey() override { return 0; }
  bool ScrollLock() override { return false; }
  void Poll() override {
    ++polls;
    if (deadline && clock_.MonotonicMs() >= *deadline) {
      deadline.reset();
      key_waiting_ = true;
    }
  }
  int WaitHandle() const override { return -1; }
  std::optional<std::int64_t> deadline_ms() const override { return deadline; }

  std::optional<std::int64_t> deadline;
  int polls = 0;

 private:
  const Clock& clock_;
  bool key_waiting_ = false;
};

// The limits below are far beyond the test's timeout: a waiter that does not
// wake as it should shows up as a hung test, never as a flaky one.
constexpr std::int64_t kForever_ms = 1'000'000'000;

class RealWaiterTest : public ::testing::Test {
 protected:
  RealClock clock_;
  FakeKeyboard keyboard_{clock_};
  RealWaiter waiter_{clock_, keyboard_};
};

TEST_F(RealWaiterTest, ZeroTimeReturnsAfterOneLook) {
  waiter_.WaitForInput(0);
  EXPECT_EQ(keyboard_.polls, 1);
}

TEST_F(RealWaiterTest, KeyDeadlineEndsTheWait) {
  keyboard_.deadline = clock_.MonotonicMs();
  waiter_.WaitForInput(kForever_ms);
  EXPECT_TRUE(keyboard_.KeyPressed());
}

TEST_F(RealWaiterTest, ConnectionInputEndsTheWait) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_EQ(write(pair[1], "x", 1), 1);
  waiter_.WatchConnection(pair[0]);
  waiter_.WaitForInput(kForever_ms);
  close(pair[0]);
  close(pair[1]);
}

TEST_F(RealWaiterTest, ConnectionHangUpEndsTheWait) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  close(pair[1]);
  waiter_.WatchConnection(pair[0]);
  waiter_.WaitForInput(kForever_ms);
  close(pair[0]);
}

}  // namespace
}  // namespace vel::platform
