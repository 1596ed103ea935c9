// The process tests' background programs: the exit code comes back, a wait
// is bounded, and nothing of the program's process group outlives the
// object, not a child left behind by a program that ended nor one that
// ignores SIGTERM.

#include "tests/support/HeadlessProgram.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/testing/TempDirectory.h"
#include "tests/support/FileContents.h"
#include "tests/support/WaitUntil.h"

namespace vel::platform::testing {
namespace {

// Alive, and not a zombie its new parent has yet to reap.
bool Alive(pid_t pid) {
  if (::kill(pid, 0) != 0) return false;
  const std::string stat = ReadFileText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

HeadlessLaunch Shell(const std::string& dir, const std::string& script) {
  return {.program = "/bin/sh", .args = {"-c", script}, .dir = dir};
}

TEST(HeadlessProgram, TheExitCodeComesBackAndAWaitEndsAtItsLimit) {
  struct Case {
    const char* script;
    std::int64_t wait_ms;
    std::optional<int> exit;
  };
  const Case cases[] = {
      {"exit 3", kEffectWaitMs, 3},
      {"kill -TERM $$", kEffectWaitMs, 128 + SIGTERM},
      {"read line", kEffectWaitMs, 1},  // standard input is /dev/null
      {"exec sleep 30", 200, std::nullopt},
  };
  TempDirectory dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    HeadlessProgram program(Shell(dir.path(), c.script));
    ASSERT_TRUE(program.started());
    EXPECT_EQ(::getpgid(program.pid()), program.pid()) << "a process group of its own";
    EXPECT_EQ(program.WaitForExit(c.wait_ms), c.exit);
  }
}

TEST(HeadlessProgram, NothingOfItsGroupOutlivesTheObject) {
  struct Case {
    const char* name;
    const char* script;
    std::int64_t stop_bound_ms;  // 0: the object's own
  };
  const Case cases[] = {
      {"a child left behind by a program that ended", "sleep 300 & echo $! > child", 0},
      {"a program still running", "sleep 300 & echo $! > child; wait", 0},
      {"a group that ignores SIGTERM", "trap '' TERM; sleep 300 & echo $! > child; wait", 300},
  };
  TempDirectory dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((dir.path() + "/child").c_str());
    pid_t child = 0;
    {
      HeadlessProgram program(Shell(dir.path(), c.script));
      const std::string pid = WaitForFileText(dir.path() + "/child", "\n");
      ASSERT_FALSE(pid.empty());
      child = std::atoi(pid.c_str());
      ASSERT_TRUE(Alive(child));
      if (c.stop_bound_ms > 0) program.Stop(c.stop_bound_ms);
    }
    EXPECT_TRUE(WaitUntil([&] { return !Alive(child); })) << "pid " << child;
  }
}

}  // namespace
}  // namespace vel::platform::testing
