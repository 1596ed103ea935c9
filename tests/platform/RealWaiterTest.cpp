#include "platform/RealWaiter.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "platform/RealClock.h"
#include "platform/testing/SettableTermination.h"

namespace vel::platform {
namespace {

// A keyboard whose ESC-style deadline and key are set by the test.
class FakeKeyboard final : public WaitableKeyboard {
 public:
  explicit FakeKeyboard(const Clock& clock) : clock_(clock) {}
  bool KeyPressed() override { return key_waiting_; }
  std::uint8_t ReadKey() override { return 0; }
  bool ScrollLock() override { return false; }
  // Looking itself, it asks its first handle.
  void Poll() override {
    ++polls;
    if (!handles.empty()) Read(handles.front());
    TakeDue();
  }
  // Told by the wait, it asks only the handles that were ready.
  void TakeReady(std::span<const int> ready) override {
    told.emplace_back(ready.begin(), ready.end());
    for (const int fd : ready) Read(fd);
    TakeDue();
  }
  std::vector<int> WaitHandles() const override { return handles; }
  std::optional<std::int64_t> deadline_ms() const override { return deadline; }

  std::optional<std::int64_t> deadline;
  std::vector<int> handles;
  int polls = 0;
  std::vector<std::vector<int>> told;  // the ready handles of each TakeReady

 private:
  // A byte is a key; a terminal's keyboard that reads the end gives its
  // handles up.
  void Read(int fd) {
    char byte = 0;
    const ssize_t n = read(fd, &byte, 1);
    if (n == 0) handles.clear();
    if (n == 1) key_waiting_ = true;
  }
  void TakeDue() {
    if (deadline && clock_.MonotonicMs() >= *deadline) {
      deadline.reset();
      key_waiting_ = true;
    }
  }
  const Clock& clock_;
  bool key_waiting_ = false;
};

// A watched descriptor that counts what the waiter asks of it.
class CountingSource final : public WaitSource {
 public:
  explicit CountingSource(int fd, bool ends_wait = true) : fd_(fd), ends_wait_(ends_wait) {}
  int WaitHandle() const override { return fd_; }
  bool OnReadable() override {
    ++readable;
    if (!ends_wait_) {
      // Dealt with here: what woke the wait is taken.
      char byte = 0;
      while (read(fd_, &byte, 1) == 1) {
      }
    }
    return ends_wait_;
  }
  void BeforeBlocking() override { ++before_blocking; }

  std::atomic<int> readable{0};  // read by a second thread in one test
  int before_blocking = 0;

 private:
  int fd_;
  bool ends_wait_;
};

// A connected socket pair, closed at the end.
struct SocketPair {
  int fds[2] = {-1, -1};
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0); }
  ~SocketPair() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
};

// The limits below are far beyond the test's timeout: a waiter that does not
// wake as it should shows up as a hung test, never as a flaky one.
constexpr std::int64_t kForever_ms = 1'000'000'000;

class RealWaiterTest : public ::testing::Test {
 protected:
  RealClock clock_;
  FakeKeyboard keyboard_{clock_};
  testing::SettableTermination termination_;
  RealWaiter waiter_{clock_, keyboard_, termination_};
};

TEST_F(RealWaiterTest, ZeroTimeReturnsAfterOneLook) {
  waiter_.WaitForInput(0);
  EXPECT_EQ(keyboard_.polls, 1);
}

// A key costs the wait's one look: the keyboard hears which of its handles
// were ready and looks at none itself, a quiet handle is never read.
TEST_F(RealWaiterTest, TheKeyboardIsToldWhichOfItsHandlesWokeTheWait) {
  SocketPair quiet, typed;
  keyboard_.handles = {quiet.fds[0], typed.fds[0]};
  std::thread typist([&] { EXPECT_EQ(write(typed.fds[1], "k", 1), 1); });
  waiter_.WaitForInput(kForever_ms);
  typist.join();
  EXPECT_TRUE(keyboard_.KeyPressed());
  EXPECT_EQ(keyboard_.polls, 0);
  ASSERT_FALSE(keyboard_.told.empty());
  EXPECT_TRUE(keyboard_.told.front().empty()) << "before the first look nothing is ready";
  EXPECT_EQ(keyboard_.told.back(), std::vector<int>{typed.fds[0]});
}

TEST_F(RealWaiterTest, KeyDeadlineEndsTheWait) {
  keyboard_.deadline = clock_.MonotonicMs();
  waiter_.WaitForInput(kForever_ms);
  EXPECT_TRUE(keyboard_.KeyPressed());
}

// The termination it is given, not the process's signals, wakes it.
TEST_F(RealWaiterTest, TheTerminationItIsGivenEndsTheWait) {
  std::thread requester([this] { termination_.Request(); });
  waiter_.WaitForInput(kForever_ms);
  requester.join();
  EXPECT_TRUE(termination_.Requested());
}

// The terminal closes: its keyboard reads the end and gives its handle up,
// and the wait does not sleep on without it.
TEST_F(RealWaiterTest, AKeyboardThatClosesEndsTheWait) {
  SocketPair pair;
  keyboard_.handles = {pair.fds[0]};
  close(pair.fds[1]);
  pair.fds[1] = -1;
  waiter_.WaitForInput(kForever_ms);
  EXPECT_TRUE(keyboard_.handles.empty());
}

TEST_F(RealWaiterTest, ConnectionInputEndsTheWait) {
  SocketPair pair;
  ASSERT_EQ(write(pair.fds[1], "x", 1), 1);
  CountingSource line(pair.fds[0]);
  waiter_.Watch(line);
  waiter_.WaitForInput(kForever_ms);
  EXPECT_EQ(line.readable.load(), 1);
}

TEST_F(RealWaiterTest, ConnectionHangUpEndsTheWait) {
  SocketPair pair;
  close(pair.fds[1]);
  pair.fds[1] = -1;
  CountingSource line(pair.fds[0]);
  waiter_.Watch(line);
  waiter_.WaitForInput(kForever_ms);
  EXPECT_EQ(line.readable.load(), 1);
}

TEST_F(RealWaiterTest, WatchesEverySourceAndLetsEachSendBeforeBlocking) {
  SocketPair quiet, busy;
  CountingSource first(quiet.fds[0]), second(busy.fds[0]);
  waiter_.Watch(first);
  waiter_.Watch(second);
  waiter_.Watch(first);
  ASSERT_EQ(write(busy.fds[1], "x", 1), 1);
  waiter_.WaitForInput(kForever_ms);
  EXPECT_EQ(first.readable.load(), 0);
  EXPECT_EQ(second.readable.load(), 1);
  EXPECT_EQ(first.before_blocking, 1) << "a source watched twice is asked once";
  EXPECT_EQ(second.before_blocking, 1);

  waiter_.Unwatch(second);
  waiter_.WaitForInput(0);
  EXPECT_EQ(second.readable.load(), 1) << "an unwatched source is left alone";
}

TEST_F(RealWaiterTest, ASourceThatDealsWithItsInputKeepsTheWaitGoing) {
  // A console asking to attach is taken by its source; the wait goes on until
  // the caller sends.
  SocketPair console, caller;
  CountingSource attach(console.fds[0], /*ends_wait=*/false), line(caller.fds[0]);
  waiter_.Watch(attach);
  waiter_.Watch(line);
  ASSERT_EQ(write(console.fds[1], "a", 1), 1);
  std::thread later([&] {
    while (attach.readable == 0) std::this_thread::yield();
    EXPECT_EQ(write(caller.fds[1], "x", 1), 1);
  });
  waiter_.WaitForInput(kForever_ms);
  later.join();
  EXPECT_EQ(attach.readable.load(), 1);
  EXPECT_EQ(line.readable.load(), 1);
}

}  // namespace
}  // namespace vel::platform
