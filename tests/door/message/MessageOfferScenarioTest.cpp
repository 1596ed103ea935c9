// Whole runs of the door in the test host that end in a message: the offers
// of paging lead into the flow, also for a door without an external editor,
// whose own editor then takes the message.

#include <gtest/gtest.h>

#include "door/PagingScenario.h"
#include "msgbase/BaseReader.h"

namespace vel::door::testing {
namespace {

TEST(MessageOffer, EveryOfferReachesTheDoorsOwnEditorWithoutAnExternalOne) {
  struct Case {
    const char* name;
    std::function<void(PagingScenario&)> prepare;
    std::string keys;  // the caller's, from the moment he may type
  };
  const std::vector<Case> cases = {
      {"pages used up", [](PagingScenario& p) { p.config().maxPages = 0; }, "Y"},
      {"the page runs out", [](PagingScenario& p) { p.config().pageDuration = 2; }, "Help me\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingScenario p;
    p.config().boardNumber = 3;
    p.config().msgBasePath = "MSG";
    p.host().MakeDirectory("MSG");
    c.prepare(p);
    p.CallerTypes(c.keys);
    if (c.keys != "Y") {
      // After the page: the answer, then the message.
      p.host().Pause(8000);
      p.host().caller().Send("Y");
    }
    p.host().caller().Send("Please call me.\r/S\r");
    EXPECT_EQ(p.Run(), 6);
    const auto base = msgbase::testing::ReadHudsonBase(p.host().dir() + "/MSG");
    ASSERT_TRUE(base);
    ASSERT_EQ(base->messages.size(), 1u);
    EXPECT_EQ(base->messages[0].from, "John Smith");
    EXPECT_EQ(base->messages[0].board, 3);
    EXPECT_NE(base->messages[0].text.find("\rPlease call me.\r"), std::string::npos)
        << base->messages[0].text;
  }
}

}  // namespace
}  // namespace vel::door::testing
