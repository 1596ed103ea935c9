#pragma once
// A built program started as a BBS service starts a door host or a door: in
// a new session (its own process group, no controlling terminal), standard
// input on /dev/null and its output on /dev/null or in a file. The test
// knows its pid, waits (bounded) for its exit code, and when the object goes
// (also when an ASSERT has left the test early) the whole process group is
// sent SIGTERM, and SIGKILL if it has not gone within a bound, so nothing the
// test started outlives it.
//
//   HeadlessProgram host({.program = BuiltProgram("tools/velmora-door-host"),
//                         .args = {"--once", "--port", "2323", "--", door}, .dir = dir.path()});
//   ...
//   EXPECT_EQ(host.WaitForExit(), 0);

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/WaitUntil.h"

namespace vel::platform::testing {

struct HeadlessLaunch {
  std::string program;  // a path
  std::vector<std::string> args;
  std::string dir;  // the working directory; the test's when empty
  // Set on top of the test's own environment.
  std::vector<std::pair<std::string, std::string>> env;
  // A file for standard output and standard error; /dev/null when empty.
  std::string output;
  // Descriptors of the test's the program keeps open under the same numbers
  // (a caller's socket named in a drop file); every other one is closed.
  std::vector<int> inherit;
  // The most files the program may have open; the test's limit when 0.
  int open_files = 0;
};

class HeadlessProgram {
 public:
  explicit HeadlessProgram(const HeadlessLaunch& launch);
  ~HeadlessProgram();
  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  bool started() const { return pid_ > 0; }
  // The program's pid, which is its process group's too.
  pid_t pid() const { return pid_; }

  // The exit code (128 + the signal when one ended it) once the program has
  // ended; nothing when it has not ended within the time.
  std::optional<int> WaitForExit(std::int64_t timeout_ms = kEffectWaitMs);
  // The same without waiting.
  std::optional<int> ExitCode() { return WaitForExit(0); }

  // SIGTERM to the process group, SIGKILL to what is left of it after the bound.
  void Stop(std::int64_t bound_ms = 3'000);

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

}  // namespace vel::platform::testing
