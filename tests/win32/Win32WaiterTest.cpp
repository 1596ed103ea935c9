// The Windows wait: one WaitForMultipleObjects over the termination, the
// keyboard and each watched source. A signalled source that brings input
// ends the wait, one that deals with its signal itself does not, a quiet one
// is told so, and every source sends what it gathered before the process
// blocks.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "platform/win32/Win32WaitHandle.h"
#include "platform/win32/Win32Waiter.h"

namespace vel::platform::win32 {
namespace {

class Event {
 public:
  Event() : handle_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() { ::CloseHandle(handle_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  void Set() const { ::SetEvent(handle_); }
  void Reset() const { ::ResetEvent(handle_); }
  bool IsSet() const { return ::WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }
  int wait_handle() const { return WaitHandleOf(handle_); }

 private:
  HANDLE handle_;
};

class EventKeys final : public EventKeyboard {
 public:
  bool KeyPressed() override { return event_.IsSet(); }
  std::uint8_t ReadKey() override {
    event_.Reset();
    return 'k';
  }
  bool ScrollLock() override { return false; }
  int WaitHandle() const override { return event_.wait_handle(); }
  void Press() const { event_.Set(); }

 private:
  Event event_;
};

class EventTermination final : public Termination {
 public:
  bool Requested() const override { return event_.IsSet(); }
  int wait_handle() const override { return event_.wait_handle(); }
  void Request() const { event_.Set(); }

 private:
  Event event_;
};

// A source on an event of its own: when it is signalled, the source takes
// the signal (resets it) and says whether that was input.
class EventSource final : public WaitSource {
 public:
  explicit EventSource(bool brings_input = true) : brings_input_(brings_input) {}
  int WaitHandle() const override { return event_.wait_handle(); }
  bool OnReadable() override {
    ++readable;
    event_.Reset();
    return brings_input_;
  }
  void OnQuiet() override { ++quiet; }
  void BeforeBlocking() override {
    ++before_blocking;
    if (on_block) std::exchange(on_block, nullptr)();
  }
  void BeforeUnwatchedBlock() override { ++before_unwatched; }
  void Signal() const { event_.Set(); }

  int readable = 0;
  int quiet = 0;
  int before_blocking = 0;
  int before_unwatched = 0;
  // Once, as the process is about to block.
  std::function<void()> on_block;

 private:
  Event event_;
  bool brings_input_;
};

class Win32WaiterTest : public ::testing::Test {
 protected:
  // Milliseconds the wait took.
  std::int64_t TimedWait(std::int64_t max_ms) {
    const auto start = std::chrono::steady_clock::now();
    waiter_.WaitForInput(max_ms);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
  }

  Screen screen_;
  EventKeys keys_;
  EventTermination termination_;
  Win32Waiter waiter_{keys_, termination_, screen_};
};

constexpr std::int64_t kLongWaitMs = 60'000;

TEST_F(Win32WaiterTest, ASourceWithInputEndsTheWaitAndAQuietOneIsToldSo) {
  EventSource line;
  EventSource console;
  waiter_.Watch(line);
  waiter_.Watch(console);
  waiter_.Watch(line);  // watched once
  line.Signal();
  EXPECT_LT(TimedWait(kLongWaitMs), kLongWaitMs);
  EXPECT_EQ(line.readable, 1);
  EXPECT_EQ(console.readable, 0);
  EXPECT_EQ(console.quiet, 1);
  EXPECT_EQ(line.before_blocking, 1);
  EXPECT_EQ(console.before_blocking, 1);
}

TEST_F(Win32WaiterTest, ASourceThatDealtWithItsSignalLetsTheWaitGoOnToItsLimit) {
  EventSource attaching(false);
  waiter_.Watch(attaching);
  attaching.Signal();
  EXPECT_GE(TimedWait(200), 200);
  EXPECT_EQ(attaching.readable, 1);
  // Blocked again after the signal was taken, and sent before each block.
  EXPECT_EQ(attaching.before_blocking, 2);
}

TEST(Win32WaiterThreadsTest, AKeyTheTerminationOrInputFromAnotherThreadEndsALongWait) {
  struct Arrivals {
    EventKeys keys;
    EventTermination termination;
    EventSource line;
  };
  struct Case {
    const char* what;
    std::function<void(Arrivals&)> arrive;
  };
  const Case cases[] = {
      {"a key", [](Arrivals& a) { a.keys.Press(); }},
      {"the termination", [](Arrivals& a) { a.termination.Request(); }},
      {"the line's input", [](Arrivals& a) { a.line.Signal(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arrivals arrivals;
    Screen screen;
    Win32Waiter waiter(arrivals.keys, arrivals.termination, screen);
    waiter.Watch(arrivals.line);
    std::thread later;
    arrivals.line.on_block = [&] { later = std::thread([&] { c.arrive(arrivals); }); };
    const auto start = std::chrono::steady_clock::now();
    waiter.WaitForInput(kLongWaitMs);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLongWaitMs));
    later.join();
  }
}

TEST_F(Win32WaiterTest, AnUnwatchedSourceIsNeitherWaitedOnNorTold) {
  EventSource line;
  waiter_.Watch(line);
  waiter_.Unwatch(line);
  line.Signal();
  EXPECT_GE(TimedWait(100), 100);
  EXPECT_EQ(line.readable, 0);
  EXPECT_EQ(line.before_blocking, 0);
}

TEST_F(Win32WaiterTest, ABlockOutsideAWaitTellsEachSourceThatInputMayComeUnseen) {
  EventSource line;
  waiter_.Watch(line);
  waiter_.BeforeBlocking();
  EXPECT_EQ(line.before_unwatched, 1);
  EXPECT_EQ(line.before_blocking, 0);
}

}  // namespace
}  // namespace vel::platform::win32
