#include "common/LocalKeyWait.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/testing/TestHost.h"

namespace vel {
namespace {

using platform::KeyEvent;
using platform::testing::TestHost;
namespace scan = platform::scan;

// The bounded wait of velmora-console: a key that waits comes at once, one
// that comes within the time ends the wait then, and a wait that no key
// ends gives nothing after its time, leaving the key for the next wait.
TEST(LocalKeyWaitTest, ABoundedWaitEndsWithTheKeyOrItsTime) {
  struct Case {
    const char* name;
    std::int64_t key_after_ms;
    bool extended;
    std::int64_t max_ms;
    bool key_expected;
    std::int64_t waited_ms;
  };
  const std::vector<Case> cases = {
      {"a key that waits", 0, false, 1000, true, 0},
      {"a key within the time", 300, false, 1000, true, 300},
      {"an extended key within the time", 300, true, 1000, true, 300},
      {"no key within the time", 2000, false, 1000, false, 1000},
      {"a look that does not wait", 10, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost t;
    t.keyboard().Pause(c.key_after_ms);
    if (c.extended) {
      t.keyboard().Extended(scan::kF1);
    } else {
      t.keyboard().Type("k");
    }
    LocalKeyWait keys(t.keyboard(), t.waiter());
    const std::int64_t start = t.clock().MonotonicMs();
    const std::optional<KeyEvent> key = keys.Next(c.max_ms);
    EXPECT_EQ(t.clock().MonotonicMs() - start, c.waited_ms);
    ASSERT_EQ(key.has_value(), c.key_expected);
    const KeyEvent expected =
        c.extended ? KeyEvent{.extended = true, .code = scan::kF1} : KeyEvent{.code = 'k'};
    // A key the bounded wait did not bring is the next wait's.
    EXPECT_EQ(key ? *key : keys.Next(), expected);
  }
}

}  // namespace
}  // namespace vel
