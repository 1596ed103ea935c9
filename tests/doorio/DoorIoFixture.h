#pragma once
// A DoorIo on the test host, with the session's end caught as an exception.

#include <gtest/gtest.h>

#include <string>

#include "doorio/DoorIo.h"
#include "platform/testing/TestHost.h"

namespace vel::doorio::testing {

struct SessionEnded {
  int exit_code = -1;
};

class ThrowingEnding final : public SessionEnding {
 public:
  [[noreturn]] void EndSession(int exit_code) override { throw SessionEnded{exit_code}; }
};

class DoorIoTest : public ::testing::Test {
 protected:
  // A remote call on COM1 at 38400 with an hour left; the caller's transcript
  // starts empty afterwards.
  void OpenRemote(std::int32_t time_left = 3600) {
    ASSERT_TRUE(io.Open(1, 38400, time_left));
    t.caller().ClearTransmitted();
  }
  void OpenLocal(std::int32_t time_left = 3600) { ASSERT_TRUE(io.Open(0, 0, time_left)); }
  const std::string& sent() { return t.caller().transmitted(); }
  std::string Row(int y) { return t.screen().RowText(y); }
  // The next key from either side, however long it takes to come.
  platform::KeyEvent NextKey() { return io.Next(Listen::kBothSides, DoorIo::kNoDeadline).key; }

  platform::testing::TestHost t;
  ThrowingEnding ending;
  DoorIo io{t.host(), ending};
};

}  // namespace vel::doorio::testing
