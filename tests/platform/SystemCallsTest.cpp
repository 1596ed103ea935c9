// The one retry of interrupted system calls: scripted calls that a signal
// interrupts a number of times, and real signals that interrupt a blocking
// read and a poll.

#include "platform/SystemCalls.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>

#include "platform/testing/SettableTermination.h"
#include "tests/support/InterruptingSignal.h"

namespace vel::platform {
namespace {

// A call that a signal interrupts `interruptions` times before it gives
// `result` with `error` in errno.
struct ScriptedCall {
  int interruptions = 0;
  long result = 0;
  int error = 0;
  int calls = 0;

  // The first `interruptions` calls fail with EINTR and the next one gives the result, so with 3
  // the fourth call succeeds. errno is set on success too, to 0 by default, so that a test can
  // compare it exactly.
  long operator()() {
    ++calls;
    if (calls <= interruptions) {
      errno = EINTR;
      return -1;
    }
    errno = error;
    return result;
  }
};

TEST(RetryInterrupted, RepeatsAnInterruptedCallUntilTheProgramIsAskedToEnd) {
  struct Case {
    const char* what;
    int interruptions;
    long result;
    int error;
    bool asked_to_end;
    long expected;
    int expected_errno;
    int expected_calls;
  };
  // The request to end matters only once a call is interrupted: EIO comes back as itself although
  // the end was asked for, while an EINTR is then handed back after a single call.
  const Case cases[] = {
      {"not interrupted", 0, 7, 0, false, 7, 0, 1},
      {"interrupted three times", 3, 7, 0, false, 7, 0, 4},
      {"interrupted, then failing", 2, -1, EBADF, false, -1, EBADF, 3},
      {"a failure is no interruption", 0, -1, EIO, true, -1, EIO, 1},
      {"asked to end: the interruption comes back", 3, 7, 0, true, -1, EINTR, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedCall call{c.interruptions, c.result, c.error};
    testing::SettableTermination termination;
    if (c.asked_to_end) termination.Request();
    // The lambda refers to `call` instead of handing over a copy, so the attempts are counted in
    // the object checked below. errno is compared right afterwards, before another library call
    // can change it.
    EXPECT_EQ(RetryInterrupted(termination, [&] { return call(); }), c.expected);
    EXPECT_EQ(errno, c.expected_errno);
    EXPECT_EQ(call.calls, c.expected_calls);
  }
}

TEST(RetryInterrupted, ACallThatMustFinishIsRepeatedWhateverHappens) {
  ScriptedCall call{5, 42, 0};
  // No termination is passed, so nothing but a result other than an interruption ends the loop:
  // five interruptions, then 42 on the sixth call.
  EXPECT_EQ(RetryUntilFinished([&] { return call(); }), 42);
  EXPECT_EQ(call.calls, 6);
}

TEST(UnlessWouldBlock, TellsACountFromNothingNowAndFromAFailure) {
  struct Case {
    const char* what;
    int interruptions;
    long result;
    int error;
    bool asked_to_end;
    std::optional<long> expected;
    int expected_calls;
  };
  // Three outcomes must stay apart: a count, where 0 is the end of input; an empty optional for
  // nothing now, which also covers an interruption once the end was asked for; and -1 for a real
  // failure.
  const Case cases[] = {
      {"bytes moved", 0, 5, 0, false, 5, 1},
      {"bytes after two interruptions", 2, 5, 0, false, 5, 3},
      {"the end of input", 0, 0, 0, false, 0, 1},
      {"nothing there yet", 0, -1, EAGAIN, false, std::nullopt, 1},
      {"nothing there after an interruption", 1, -1, EWOULDBLOCK, false, std::nullopt, 2},
      {"interrupted when asked to end", 4, 5, 0, true, std::nullopt, 1},
      {"a reset line", 1, -1, ECONNRESET, false, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedCall call{c.interruptions, c.result, c.error};
    testing::SettableTermination termination;
    if (c.asked_to_end) termination.Request();
    EXPECT_EQ(UnlessWouldBlock(termination, [&] { return call(); }), c.expected);
    EXPECT_EQ(call.calls, c.expected_calls);
    // An empty optional does not equal -1, so errno is checked for real failures alone.
    if (c.expected == -1) {
      EXPECT_EQ(errno, c.error) << "errno says why it failed";
    }
  }
}

// ---- Real signals ----------------------------------------------------------

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    for (int fd : fds_) close(fd);
  }
  int read_end() const { return fds_[0]; }
  void WriteByte() { EXPECT_EQ(write(fds_[1], "x", 1), 1); }

 private:
  int fds_[2] = {-1, -1};
};

TEST(RetryInterrupted, ABlockingReadInterruptedByASignalReadsOn) {
  const testing::InterruptingSignal signal;
  Pipe pipe;
  std::atomic<int> attempts{0};
  std::atomic<bool> interrupted{false};
  // A plain long is enough, because it is read after the join, which orders the reader's write
  // before it.
  long got = 0;
  std::thread reader([&] {
    char byte = 0;
    got = RetryInterrupted(kNoTermination, [&] {
      // fetch_add returns the count before this attempt, so the flag is first set on the second
      // attempt. With the pipe still empty, a second attempt means that the first read was
      // interrupted.
      if (attempts.fetch_add(1) > 0) interrupted = true;
      return read(pipe.read_end(), &byte, 1);
    });
  });
  const bool in_time = testing::SignalUntil(reader, interrupted, [&] { pipe.WriteByte(); });
  reader.join();
  EXPECT_TRUE(in_time) << "no signal interrupted the read";
  EXPECT_EQ(got, 1) << "the read was tried again and took the byte";
  EXPECT_GE(attempts.load(), 2);
}

TEST(PollReady, APollInterruptedByASignalFindsNothingReady) {
  const testing::InterruptingSignal signal;
  Pipe pipe;
  std::atomic<bool> returned{false};
  // Starts at a value that is neither a count nor the usual -1, so a result that was not stored
  // cannot pass for one.
  int ready = -2;
  pollfd watch{pipe.read_end(), POLLIN, 0};
  std::thread waiter([&] {
    // Unlike RetryInterrupted, an interrupted poll is not repeated: PollReady reports 0, and the
    // caller can look at its other conditions. The wait of 60 seconds leaves room for a signal to
    // come first.
    ready = PollReady(&watch, 1, 60'000);
    returned = true;
  });
  const bool in_time = testing::SignalUntil(waiter, returned, [&] { pipe.WriteByte(); });
  waiter.join();
  ASSERT_TRUE(in_time) << "no signal ended the poll";
  EXPECT_EQ(ready, 0) << "an interruption is nothing ready, never a failure";
  EXPECT_EQ(watch.revents, 0);
}

}  // namespace
}  // namespace vel::platform
