// A call that ends while one of the SysOp's tools waits for a key: at every
// prompt the tools open over the chat, a caller who hangs up and a BBS that
// asks the door to end (SIGTERM, SIGHUP) end the call with 7 at once, also
// while the caller's typing waits unread, and the wait never spins.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "door/base/ExitInfoRecord.h"
#include "door/chat/ChatFixture.h"
#include "platform/testing/RecordingRenderer.h"

namespace vel::door::testing {
namespace {

enum class Ending { kHangUp, kEndRequest };

struct Prompt {
  const char* name;
  // Sets the door up and scripts the SysOp's keys up to the open prompt.
  std::function<void(ChatRun&)> open;
  std::string shown;  // on the local screen while the prompt is open
};

void UtilityInstalled(ChatRun& run) {
  auto& t = run.d.t;
  t.WriteTextFile("bin/remote", "#!/bin/sh\n");
  t.env().Set("PATH", t.dir() + "/bin");
  run.d.door.config.externalDosUtil = "remote *H";
}

void CallerRecord(ChatRun& run) {
  run.d.door.state.raMode = true;
  ExitInfoRecord record;
  record.userName = "John Smith";
  record.location = "Springfield";
  const auto bytes = WriteExitInfoBytes(record);
  run.d.t.WriteFile("EXITINFO.BBS", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

const Prompt kPrompts[] = {
    {"ALT-J: the utility's (y/n)",
     [](ChatRun& run) {
       UtilityInstalled(run);
       run.keys().Alt('J');
     },
     "Invoke External Remote-User Drop To Dos Utility? (y/n)"},
    {"ALT-T: the file name", [](ChatRun& run) { run.keys().Alt('T').Type("NEW"); }, " File Path & Name: NEW"},
    {"ALT-T: More (y/n)",
     [](ChatRun& run) {
       run.d.t.WriteTextFile("LONG.TXT", Lines(40));
       run.keys().Alt('T').Type("LONG.TXT\r");
     },
     "More (y/n) -"},
    {"ALT-T: Press ENTER",
     [](ChatRun& run) {
       run.d.t.WriteTextFile("SHORT.TXT", Lines(3));
       run.keys().Alt('T').Type("SHORT.TXT\r");
     },
     "Press ENTER To Continue :"},
    {"ALT-E: the choice",
     [](ChatRun& run) {
       CallerRecord(run);
       run.keys().Alt('E');
     },
     " Make A Choice [ESC to Abort, \"*\" for more options] :"},
    {"ALT-E: a field",
     [](ChatRun& run) {
       CallerRecord(run);
       run.keys().Alt('E').Type("ESpr");
     },
     "SpringfieldSpr"},
    {"ALT-E: the second screen's choice",
     [](ChatRun& run) {
       CallerRecord(run);
       run.keys().Alt('E').Type("*");
     },
     " Make A Choice [ESC to Abort]:"},
    {"ALT-E: a field of the second screen",
     [](ChatRun& run) {
       CallerRecord(run);
       run.keys().Alt('E').Type("*1Main");
     },
     "Main"},
    {"ALT-E: Save Changes?",
     [](ChatRun& run) {
       CallerRecord(run);
       run.keys().Alt('E').Type("B10\r").Key(27);
     },
     "Save Changes? :"},
    {"F1: the help window", [](ChatRun& run) { run.keys().Extended(59); }, "SysOp Only Keys Available:"},
};

TEST(ToolPromptsEnd, AHangUpOrTheBbsEndRequestAtEveryPromptEndsTheCallWithSeven) {
  for (const Prompt& prompt : kPrompts) {
    for (const Ending ending : {Ending::kHangUp, Ending::kEndRequest}) {
      SCOPED_TRACE(std::string(prompt.name) + (ending == Ending::kHangUp ? ", hang-up" : ", end request"));
      ChatRun run;
      auto& t = run.d.t;
      prompt.open(run);
      // The caller types while the prompt is open: his bytes wait for the
      // chat, and a wait that only looks at the SysOp's keys must not spin
      // on them.
      t.Pause(500);
      run.caller().Send("hello?");
      t.Pause(2000);
      const std::int64_t ended_ms = t.timeline().Cursor();
      if (ending == Ending::kHangUp) {
        run.caller().DropCarrier();
      } else {
        t.termination().Request();
      }
      // What the SysOp saw the moment the call ended, before the door saw it.
      std::string screen_then;
      t.clock().set_after_advance([&] {
        t.waiter().CheckBudget();
        if (screen_then.empty() && t.clock().MonotonicMs() >= ended_ms)
          screen_then = platform::testing::ScreenDump(t.screen());
      });
      EXPECT_EQ(run.RunChat(), 7) << platform::testing::ScreenDump(t.screen());
      EXPECT_NE(screen_then.find(prompt.shown), std::string::npos) << "the prompt was open:\n" << screen_then;
      // At once: a lost carrier's box stands for 2.2 s; a BBS that asks gets
      // its node back without it.
      EXPECT_LE(t.clock().MonotonicMs() - ended_ms, ending == Ending::kHangUp ? 2500 : 100);
      EXPECT_TRUE(t.processes().calls().empty()) << "nothing ran";
      EXPECT_NE(run.d.Log().find("exited Velmora"), std::string::npos) << run.d.Log();
    }
  }
}

}  // namespace
}  // namespace vel::door::testing
