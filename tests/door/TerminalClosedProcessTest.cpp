// The built door showing its full screen on a pseudo-terminal that closes
// while it waits, where the hang-up signal goes to another process (the
// session's leader, a shell that ignores it, or a tmux server killed while
// the door's job was stopped): the door sees only the end of its terminal's
// input and ends the call as on that signal, at once and without spinning.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/ConfigRecord.h"
#include "doorio/SessionEnding.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/ProgramOnClosingTerminal.h"
#include "tests/support/ThreadUsage.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(TerminalClosed, DoorEndsAsOnItsHangUpSignal) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string waiting;  // on view once the door waits for the SysOp's keys
  };
  const Case cases[] = {
      {"in the chat", {"/L", "/F"}, "System Operator"},
      {"at the local session's first screen", {"/L"}, "F1 Help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const vel::door::testing::DoorDirectory dir(vel::DefaultConfigRecord());
    vel::platform::testing::ProgramOnClosingTerminal door(vel::door::testing::DoorProgram(), c.args,
                                                          dir.path());
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.WaitForText(c.waiting)) << door.shown();
    const std::optional<double> cpu_before = vel::platform::testing::ProcessCpuMs(door.program_pid());
    ASSERT_TRUE(cpu_before.has_value());

    const auto closed = Clock::now();
    const std::optional<int> code = door.CloseAndWaitForEnd(10'000);
    ASSERT_TRUE(code.has_value()) << "the door still runs after its terminal closed";
    EXPECT_EQ(*code, vel::doorio::kCarrierLostExit);
    // The BBS's hang-up skips the closing pauses.
    EXPECT_LT(Clock::now() - closed, std::chrono::seconds(3));
    // A door that kept looking at its gone terminal would have spent the
    // time it took to end on the processor.
    EXPECT_LT(door.session_cpu_ms() - *cpu_before, 1000.0);
  }
}

}  // namespace
