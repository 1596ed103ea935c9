/*
 * Checks the scripted host that stands in for the real platform: keyboard, caller, clock, screen,
 * processes, files and speaker. Most tests build a TestHost, script keys or caller input on a
 * shared time line, drive the host's interfaces and then read back what was recorded. Time is
 * virtual and moves through waits, sleeps and explicit advances, so the expected times are exact
 * numbers. The waiter tests also pin down when a program that waits or spins for too long is
 * stopped with ScriptExhausted. The first test stands apart: it uses a real child process to check
 * the clearing of abandoned temporary directories.
 */
#include "platform/testing/TestHost.h"
#include "platform/testing/TempDirectory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vel::platform::testing {
namespace {

// Takes what has arrived by the clock's present time and does not wait for more. The loop tests
// the optional and not the byte, so a zero byte does not end it.
std::string ReceiveAll(CommPort& port) {
  std::string text;
  while (auto b = port.Receive()) text.push_back(static_cast<char>(*b));
  return text;
}

// A process that ends without its destructors (a fuzzer stopping on a
// finding does) leaves its temporary directory; it goes once another process
// sweeps after it has lain untouched a while, and the directories of
// processes still running stay.
TEST(TempDirectory, WhatAProcessThatWentLeftBehindIsRemoved) {
  TempDirectory parent;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Set after the fork, so it changes the child's environment alone and puts the child's
    // directory below `parent`.
    setenv("TMPDIR", parent.path().c_str(), 1);
    TempDirectory left;
    std::filesystem::create_directory(left.path() + "/inside");
    // _exit runs no destructors, so `left` stays on disk. It also keeps the child from running on
    // into the rest of the test program.
    _exit(0);
  }
  int status = 0;
  // Waiting also reaps the child. Until then its process id would still exist, and it could pass
  // for a running process.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The name carries the id of this process, which is still running, so the sweep must spare it
  // even when age no longer protects it.
  const std::string own = parent.path() + "/velmora-test-" + std::to_string(getpid()) + "-running";
  const std::string other = parent.path() + "/someone-elses";
  std::filesystem::create_directory(own);
  std::filesystem::create_directory(other);
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(parent.path()))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  ASSERT_EQ(names().size(), 3u) << "the child's directory is there";

  TempDirectory::RemoveLeftBehind(parent.path());
  EXPECT_EQ(names().size(), 3u) << "just made, it may belong to a process the sweep cannot see";

  // An age of zero removes the grace period. What remains must be decided by name and process: the
  // dead child's directory goes, the other two stay.
  TempDirectory::RemoveLeftBehind(parent.path(), std::chrono::seconds{0});
  EXPECT_EQ(names(), (std::vector<std::string>{"someone-elses",
                                               "velmora-test-" + std::to_string(getpid()) + "-running"}));
}

TEST(TestWaiter, MovesTimeToTheNextScriptedEventOrTheEndOfTheWait) {
  TestHost t;
  // Keys and caller share one time line: key at 500, byte at 800, carrier gone at 1000.
  t.keyboard().Pause(500).Key('a');
  // Pauses add up along the line shared with the keyboard: 500 + 300 = 800 for the x and another
  // 200 for the carrier drop. The text sent after the drop must not arrive.
  t.caller().Pause(300).Send("x").Pause(200).DropCarrier().Send("never");

  // The limit of 100 comes before the first event at 500, so the wait runs its full length and no
  // key is there.
  t.waiter().WaitForInput(100);
  EXPECT_EQ(t.clock().MonotonicMs(), 100);
  EXPECT_FALSE(t.keyboard().KeyPressed());

  t.waiter().WaitForInput(10'000);
  EXPECT_EQ(t.clock().MonotonicMs(), 500);
  t.waiter().WaitForInput(10'000);
  EXPECT_EQ(t.clock().MonotonicMs(), 500) << "a waiting key ends the wait at once";
  ASSERT_TRUE(t.keyboard().KeyPressed());
  EXPECT_EQ(t.keyboard().ReadKey(), 'a');

  t.waiter().WaitForInput(10'000);
  EXPECT_EQ(t.clock().MonotonicMs(), 800);
  EXPECT_TRUE(t.caller().DataReady());
  EXPECT_EQ(ReceiveAll(t.caller()), "x");
  EXPECT_TRUE(t.caller().Carrier());

  // Losing the carrier ends the wait as input does, at 1000 and long before the limit.
  t.waiter().WaitForInput(10'000);
  EXPECT_EQ(t.clock().MonotonicMs(), 1000);
  EXPECT_FALSE(t.caller().Carrier());
  t.waiter().WaitForInput(50);
  EXPECT_EQ(ReceiveAll(t.caller()), "") << "nothing arrives after the carrier went";
}

TEST(TestWaiter, FailsInsteadOfHangingWhenTheScriptRunsOut) {
  TestHost t;
  t.screen().WriteLine("Waiting for the SysOp");
  t.keyboard().Pause(1000).Key('x');
  t.waiter().set_budget_ms(60'000);
  try {
    // The key at 1000 ends the first wait, and later waits take 5000 each. The loop could reach
    // about five million milliseconds, so it is the budget that has to stop it.
    for (int i = 0; i < 1000; ++i) {
      while (t.keyboard().KeyPressed()) t.keyboard().ReadKey();
      t.waiter().WaitForInput(5000);
    }
    FAIL() << "the wait went on past the budget";
  } catch (const ScriptExhausted& e) {
    std::string message = e.what();
    EXPECT_NE(message.find("script ran out while the program still waits"), std::string::npos) << message;
    EXPECT_NE(message.find("Waiting for the SysOp"), std::string::npos) << message;
    // The budget counts from the last scripted event: 1000 + 60'000 = 61'000. The lower bound is
    // one wait of 5000 earlier, since the failure may come before the step that would pass the
    // limit.
    EXPECT_LE(t.clock().MonotonicMs(), 61'000);
    EXPECT_GE(t.clock().MonotonicMs(), 56'000);
  }
}

TEST(TestWaiter, FailsAProgramThatOnlySleepsPastTheScript) {
  TestHost t;
  t.keyboard().Pause(1000).Key('x');
  t.waiter().set_budget_ms(10'000);
  // The last event at 1000 plus the budget allows 11'000. The first sleep ends at 10'500, within
  // it; the next would reach 11'500 and must throw, although no wait was made.
  t.clock().SleepMs(10'500);
  EXPECT_THROW(t.clock().SleepMs(1000), ScriptExhausted);
}

TEST(TestWaiter, FailsWhenTheProgramSpinsWithoutLettingTimePass) {
  struct Case {
    std::string name;
    bool key_waiting;
    std::int64_t wait_ms;
  } cases[] = {
      {"zero waits", false, 0},
      {"a key nobody reads", true, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost t;
    if (c.key_waiting) t.keyboard().Key('q');
    EXPECT_THROW(for (int i = 0; i < 2 * TestWaiter::kSpinLimit; ++i) t.waiter().WaitForInput(c.wait_ms),
                 ScriptExhausted);
  }
}

TEST(TestWaiter, ProgramWorkingThroughItsInputIsNotSpinning) {
  TestHost t;
  std::string burst(3 * TestWaiter::kSpinLimit, 'z');
  t.caller().Send(burst);
  std::size_t received = 0;
  // One byte is taken per wait, three times the spin limit in all, with the clock still at 0.
  // Taking input must therefore count as progress.
  while (received < burst.size()) {
    t.waiter().WaitForInput(1000);
    if (t.caller().Receive()) ++received;
  }
  EXPECT_EQ(t.clock().MonotonicMs(), 0);
}

TEST(ScriptedKeyboard, ExtendedKeysArriveAsZeroAndScanCode) {
  TestHost t;
  t.keyboard().Type("Hi").Extended(scan::kF1).Alt('h').Key(27);
  std::vector<int> codes;
  while (t.keyboard().KeyPressed()) codes.push_back(t.keyboard().ReadKey());
  // F1 and Alt-H each arrive as two reads, a 0 and then the scan code, 59 and 35. Plain keys take
  // one read.
  EXPECT_EQ(codes, (std::vector<int>{'H', 'i', 0, 59, 0, 35, 27}));
  // With nothing waiting, ReadKey returns 0 at once and does not block.
  EXPECT_EQ(t.keyboard().ReadKey(), 0);
  EXPECT_FALSE(t.keyboard().ScrollLock());
  t.keyboard().set_scroll_lock(true);
  EXPECT_TRUE(t.keyboard().ScrollLock());
}

TEST(TestConnections, OpenGivesTheDoorAHandleOnTheTestLine) {
  TestHost t;
  t.caller().Send("ok");
  ConnectionRequest request;
  request.port = 2;
  request.speed = 38400;
  {
    std::unique_ptr<CommPort> line = t.host().connections.Open(request, t.host().termination);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(t.connections().line_held());
    const std::uint8_t hello[] = {'H', 'i', 0};
    line->Transmit(hello);
    EXPECT_EQ(ReceiveAll(*line), "ok");
    line->SetDtr(false);
    EXPECT_FALSE(line->Carrier()) << "a modem hangs up when DTR falls";
    line->SetDtr(true);
    line->FlushOutput();
    line->PurgeInput();
    line->Release();
  }
  // Leaving the block destroyed the handle, which frees the line. The record of what was done
  // through it is kept by the caller object and can still be read.
  EXPECT_FALSE(t.connections().line_held());
  // The length is given because a string built from the literal alone would stop at the zero byte.
  EXPECT_EQ(t.caller().transmitted(), std::string("Hi\0", 3));
  EXPECT_EQ(t.caller().dtr_changes(), (std::vector<bool>{false, true}));
  EXPECT_EQ(t.caller().flush_count(), 1);
  EXPECT_EQ(t.caller().purge_count(), 1);
  EXPECT_EQ(t.caller().release_count(), 1);
  ASSERT_EQ(t.connections().requests().size(), 1u);
  EXPECT_EQ(t.connections().requests()[0].speed, 38400);

  t.connections().set_open_fails(true);
  // A connection that cannot be opened is reported as a null pointer, not as an exception.
  EXPECT_EQ(t.host().connections.Open(request, t.host().termination), nullptr);
}

TEST(TestCommPort, PurgeDropsOnlyWhatHasArrived) {
  TestHost t;
  t.caller().Send("old").Pause(100).Send("new");
  // At time 0 only "old" has arrived. "new" is due at 100, so the purge must leave it in the
  // script.
  t.caller().PurgeInput();
  t.clock().Advance(100);
  EXPECT_EQ(ReceiveAll(t.caller()), "new");
}

TEST(TestHost, ConsoleTranscriptAndBells) {
  TestHost t;
  t.screen().WriteLine("\xFA Running in Local/Test Mode \xFA ");
  t.screen().Write("\a");
  t.screen().Write("no end");
  // The bell character stays in the transcript as well as being counted, and a last line without a
  // line end is still listed.
  EXPECT_EQ(t.console().TranscriptLines(),
            (std::vector<std::string>{"\xFA Running in Local/Test Mode \xFA ", "\ano end"}));
  EXPECT_EQ(t.console().bells(), 1);
}

TEST(TestHost, RecordsChildProgramsAndLetsThemWriteFiles) {
  TestHost t;
  // Scripted results are used up in order: the first Run gets exit code 3 and the callback, the
  // second is not found, and the third, with no script left, counts as started with exit code 0.
  t.processes().Script(ProcessResult{true, 3}, [&](const RecordingProcessRunner::Call& call) {
    t.WriteTextFile("node/MSGTMP", "written by " + call.argv[0]);
  });
  t.processes().ScriptNotFound();
  ProcessResult first = t.host().processes.Run({"EDITOR.EXE", "MSGINF"}, t.dir());
  ProcessResult second = t.host().processes.Run({"MISSING.EXE"}, t.dir());
  ProcessResult third = t.host().processes.Run({"OTHER.EXE"}, t.dir());
  EXPECT_TRUE(first.started);
  EXPECT_EQ(first.exit_code, 3);
  EXPECT_FALSE(second.started);
  EXPECT_TRUE(third.started);
  EXPECT_EQ(third.exit_code, 0);
  EXPECT_EQ(t.ReadTextFile("node/MSGTMP"), "written by EDITOR.EXE");
  ASSERT_EQ(t.processes().calls().size(), 3u);
  EXPECT_EQ(t.processes().calls()[0].argv, (std::vector<std::string>{"EDITOR.EXE", "MSGINF"}));
  EXPECT_EQ(t.processes().calls()[0].working_dir, t.dir());
}

TEST(TestHost, TemporaryDirectoryIsFreshAndGoesAway) {
  // Declared outside the block so that the path can still be checked after the host is gone.
  std::string dir;
  {
    TestHost t;
    dir = t.dir();
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    t.WriteTextFile("Node1/ExitInfo.Bbs", "abc");
    // The host's file system takes DOS separators and ignores case, while the test helpers need
    // the exact name. That is why the same file is found here and not by FileExists below.
    EXPECT_TRUE(t.host().files.Exists("NODE1\\EXITINFO.BBS"));
    EXPECT_EQ(t.host().files.SizeOf("node1/exitinfo.bbs"), 3u);
    EXPECT_FALSE(t.FileExists("node1/exitinfo.bbs")) << "the helpers take names exactly as given";
    EXPECT_EQ(t.ReadFile("Node1/ExitInfo.Bbs"), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(t.ReadTextFile("absent"), std::nullopt);
    EXPECT_EQ(t.host().env.Get("VEL"), std::nullopt);
    t.env().Set("VEL", "C:\\DOOR");
    EXPECT_EQ(t.host().env.Get("VEL"), "C:\\DOOR");
  }
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(TestHost, SpeakerEventsCarryVirtualTime) {
  TestHost t;
  t.clock().SleepMs(250);
  t.host().speaker.Tone(880);
  t.host().clock.SleepMs(100);
  t.host().speaker.Off();
  // Both sleeps move the same clock, whether reached through the test's side or the host's: 250,
  // then 250 + 100 = 350. Switching the speaker off is recorded as frequency 0.
  EXPECT_EQ(t.speaker().events(), (std::vector<RecordingSpeaker::Event>{{250, 880}, {350, 0}}));
}

}  // namespace
}  // namespace vel::platform::testing
