// The loopback door host's wait for a caller heeds the program's own
// termination: a signal that interrupts it once the end is asked for ends
// the wait, with the reason, instead of waiting on for a caller.

#include "platform/comm/LoopbackListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/testing/SettableTermination.h"
#include "tests/support/InterruptingSignal.h"
#include "tests/support/TcpCaller.h"

namespace vel::platform::comm {
namespace {

TEST(LoopbackListener, AWaitForACallerThatASignalInterruptsEndsOnceTheProgramIsAskedToEnd) {
  const testing::InterruptingSignal signal;
  testing::SettableTermination termination;
  const int port = testing::FreeLoopbackPort();
  std::string why_not;
  const auto listener = LoopbackListener::Listen(port, termination, why_not);
  ASSERT_NE(listener, nullptr) << why_not;
  termination.Request();

  std::atomic<bool> returned{false};
  bool valid = true;
  std::string why_accept_failed;
  std::thread host([&] {
    valid = listener->Accept(why_accept_failed).valid();
    returned = true;
  });
  // A caller who comes after all is what ends a wait that ignored the request.
  testing::TcpCaller caller(1000);
  const bool in_time = testing::SignalUntil(host, returned, [&] { caller.Connect(port); });
  host.join();
  EXPECT_TRUE(in_time) << "the wait went on after the end was asked for";
  EXPECT_FALSE(valid);
  EXPECT_NE(why_accept_failed.find("accept: "), std::string::npos) << why_accept_failed;
}

}  // namespace
}  // namespace vel::platform::comm
