// A caller who hangs up while the door waits for him, at each kind of wait
// of the paging: the call ends with 7, the SysOp sees why, the log gets its
// exit line and EXITINFO.BBS stays whole.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PagingScenario.h"
#include "door/ExitInfoRecord.h"
#include "platform/testing/RecordingRenderer.h"

namespace vel::door::testing {
namespace {

TEST(CarrierLost, AtEveryWaitOfThePageEndsWithSeven) {
  struct Case {
    const char* name;
    std::function<void(PagingScenario&)> set_up;  // until the wait the carrier goes in
  };
  const auto out_of_hours_with_password = [](PagingScenario& p) {
    p.config().pageHours.Clear();
    p.config().emergencyPassword = "Secret";
    p.CallerTypes("Help me\r");
  };
  const Case cases[] = {
      {"reason input", [](PagingScenario& p) { p.CallerTypes("Hel"); }},
      {"Y/N question", out_of_hours_with_password},
      {"password",
       [&](PagingScenario& p) {
         out_of_hours_with_password(p);
         p.host().Pause(200);
         p.host().caller().Send("ysec");
       }},
      {"tune", [](PagingScenario& p) {
         p.CallerTypes("Help me\r");
         p.host().Pause(5000);
       }},
      {"Enter wait after the page limit", [](PagingScenario& p) {
         p.config().maxPages = 0;
         p.host().Pause(kReasonInputOpenMs);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingScenario p;
    c.set_up(p);
    p.host().Pause(300);
    p.host().caller().DropCarrier();
    const std::int64_t dropped_ms = p.host().timeline().Cursor();
    const Screens& box = p.ScreensAt(dropped_ms + 1300);
    const Screens& end = p.ScreensAt(dropped_ms + 60000);
    EXPECT_EQ(p.Run(), 7);
    ASSERT_TRUE(box.taken);
    SCOPED_TRACE(platform::testing::ScreenDump(box.local));
    EXPECT_EQ(box.local.RowText(13).substr(26, 26), "    Error Occurred!       ");
    EXPECT_EQ(box.local.RowText(14).substr(26, 26), "  Remote Carrier Lost!    ");
    EXPECT_FALSE(end.taken);  // the call ended within the minute
    const auto log = p.EventLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "> stamp VEL- John Smith exited Velmora");
    const auto exit_info = p.ExitInfo();
    ASSERT_EQ(exit_info.size(), kExitInfoSize);
    EXPECT_EQ(exit_info[kExitInfoWantsChatOffset], 1);
    EXPECT_EQ(exit_info[kExitInfoPagesOffset], 1);
  }
}

}  // namespace
}  // namespace vel::door::testing
