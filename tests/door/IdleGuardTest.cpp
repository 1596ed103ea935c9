// The idle limit in virtual time: a warning on both screens a minute before
// the end, a key that starts the quiet spell again, and the call's end as a
// lost carrier in each place that waits for text.

#include <gtest/gtest.h>

#include <functional>

#include "door/base/IdleGuard.h"
#include "door/chat/ChatFixture.h"
#include "door/message/MessageDoor.h"
#include "door/paging/ReasonInput.h"

namespace vel::door::testing {
namespace {

TEST(IdleGuard, WarnsOnceThenEndsAndAKeyStartsAgain) {
  IdleGuard guard(2, 0);
  EXPECT_EQ(guard.Deadline(), 60'000);
  EXPECT_EQ(guard.Check(59'999), IdleGuard::Due::kNothing);
  EXPECT_EQ(guard.Check(60'000), IdleGuard::Due::kWarning);
  EXPECT_EQ(guard.Check(61'000), IdleGuard::Due::kNothing);
  EXPECT_EQ(guard.Deadline(), 120'000);
  guard.KeyTyped(100'000);
  EXPECT_EQ(guard.Deadline(), 160'000);
  EXPECT_EQ(guard.Check(219'999), IdleGuard::Due::kWarning);
  EXPECT_EQ(guard.Check(220'000), IdleGuard::Due::kEnd);
  IdleGuard off(std::nullopt, 0);
  EXPECT_EQ(off.Deadline(), std::nullopt);
  EXPECT_EQ(off.Check(1'000'000'000), IdleGuard::Due::kNothing);
}

// Each place on a door with a two-minute limit: the caller types at 30 s,
// again at 100 s (after the warning at 90 s), then nothing: the warning
// comes again at 160 s and the call ends at 220 s, exit 7.
TEST(IdleGuard, EachPlaceThatWaitsForTextWarnsThenEndsTheCallAsALostCarrier) {
  struct Case {
    const char* name;
    std::function<int(OpenDoor&)> run;
    bool ansi;
  };
  const Case cases[] = {
      {"the chat",
       [](OpenDoor& d) {
         chat::ChatMemory memory;
         return d.ExitCodeOf([&] { RunChat(d.door, memory); });
       },
       true},
      {"the line chat",
       [](OpenDoor& d) {
         chat::ChatMemory memory;
         return d.ExitCodeOf([&] { RunChat(d.door, memory); });
       },
       false},
      {"the page's reason input", [](OpenDoor& d) { return d.ExitCodeOf([&] { ReadPageReason(d.door); }); },
       true},
      {"the message editor", [](OpenDoor& d) { return static_cast<MessageDoor&>(d).Leave(0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageDoor d;
    d.door.state.caller.ansi = c.ansi;
    AssignChatColours(d.door);
    d.door.settings.idleMinutes = 2;
    const std::int64_t start = d.t.clock().MonotonicMs();
    d.t.caller().Pause(30'000).Send("a").Pause(70'000).Send("b");
    EXPECT_EQ(c.run(d), 7);
    const std::string& sent = d.t.caller().transmitted();
    const auto first = sent.find(kIdleWarning);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(sent.find(kIdleWarning, first + 1), std::string::npos);
    const std::int64_t ended = d.t.clock().MonotonicMs() - start;
    EXPECT_GE(ended, 220'000);
    // The lost carrier's own box and pauses come after.
    EXPECT_LT(ended, 230'000);
    EXPECT_NE(d.Log().find("No key from either side for 2 minutes"), std::string::npos);
  }
}

}  // namespace
}  // namespace vel::door::testing
