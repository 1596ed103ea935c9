// A caller who hangs up while the door waits for him, at each kind of wait
// of the paging: the call ends with 7, the SysOp sees why, the log gets its
// exit line and EXITINFO.BBS stays whole.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PagingScenario.h"
#include "door/base/ExitInfoRecord.h"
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
      {"tune",
       [](PagingScenario& p) {
         p.CallerTypes("Help me\r");
         p.host().Pause(5000);
       }},
      {"Enter wait after the page limit",
       [](PagingScenario& p) {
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

// A BBS that runs its doors on a pseudo-terminal or hands over a socket may
// still write a drop file that says "local": the line handed over is the
// caller's all the same, and so is its carrier. A BBS that ends the door
// ends it at any wait, also in a local test run.
TEST(CarrierLost, ALineHandedOverOnALocalPortAndTheEndRequestEndTheTuneWithSeven) {
  enum class Ending { kHangUp, kEndRequest };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::uint8_t drop_file_type;
    Ending ending;
  };
  const std::vector<std::string> door32 = {"0", "0",  "0",  "The Board", "7", "John Smith",
                                           "",  "20", "30", "1",         "2"};
  std::vector<std::string> door_sys(36);
  door_sys[0] = "COM0:";
  door_sys[1] = "0";
  door_sys[9] = "John Smith";
  door_sys[18] = "30";
  const Case cases[] = {
      {"/I, DOOR32.SYS comm type 0, hang-up", {"/I"}, 3, Ending::kHangUp},
      {"/I, DOOR32.SYS comm type 0, end request", {"/I"}, 3, Ending::kEndRequest},
      {"/H:5, DOOR32.SYS comm type 0, hang-up", {"/H:5"}, 3, Ending::kHangUp},
      {"/I, DOOR.SYS on COM0, hang-up", {"/I"}, 2, Ending::kHangUp},
      {"/L, end request", {"/L"}, 3, Ending::kEndRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingScenario p;
    p.config().remoteAccessMode = false;
    p.config().dropFileType = c.drop_file_type;
    p.config().pageDuration = 60;
    p.s.WriteLines("door32.sys", door32);
    p.s.WriteLines("door.sys", door_sys);
    if (c.args == std::vector<std::string>{"/L"}) {
      p.host().Pause(kReasonInputOpenMs);
      p.host().keyboard().Type("Help me\r");
    } else {
      p.CallerTypes("Help me\r");
    }
    p.host().Pause(5000);
    const Screens& paging = p.ScreensNow();
    if (c.ending == Ending::kHangUp) {
      p.host().caller().DropCarrier();
    } else {
      p.host().termination().Request();
    }
    const std::int64_t ended_ms = p.host().timeline().Cursor();
    const Screens& later = p.ScreensAt(ended_ms + 3000);
    EXPECT_EQ(p.Run(c.args), 7);
    ASSERT_TRUE(paging.taken);
    EXPECT_NE(platform::testing::ScreenDump(paging.local).find("Paging The SysOp, Please Be Patient"),
              std::string::npos)
        << platform::testing::ScreenDump(paging.local);
    EXPECT_FALSE(later.taken) << "the call ended at once, not after the page's time";
    const auto log = p.EventLog();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(" exited Velmora"), std::string::npos) << log.back();
  }
}

}  // namespace
}  // namespace vel::door::testing
