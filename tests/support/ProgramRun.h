#pragma once
// Runs a built program as a BBS or a SysOp's shell would, for process tests:
// in a directory, with extra environment variables, standard input a pipe
// that stays open (a program that waits for a key keeps waiting) and its
// output collected. Bounded: a program that does not end in time is killed
// and the run says so.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vel::platform::testing {

struct ProgramLaunch {
  std::string program;  // a path
  std::vector<std::string> args;
  std::string dir;
  std::vector<std::pair<std::string, std::string>> env;
  // When set: once standard output holds this text, the program is sent
  // SIGTERM (the BBS ending a door that waits).
  std::string terminate_after;
};

struct ProgramRun {
  bool ended = false;       // within the time limit (after SIGTERM, when one was sent)
  bool terminated = false;  // SIGTERM was sent
  int exit_code = -1;       // the exit code, or 128 + the signal that ended it
  std::int64_t run_ms = 0;  // from the start (or from SIGTERM, when sent) to the end
  std::string output;       // standard output
  std::string errors;       // standard error
};

// limit_ms bounds the run before SIGTERM and again after it.
ProgramRun RunProgram(const ProgramLaunch& launch, std::int64_t limit_ms);
// The same for several programs side by side (runs that mostly wait, for a
// door's pauses, wait together); the runs in the launches' order.
std::vector<ProgramRun> RunProgramsAtOnce(const std::vector<ProgramLaunch>& launches, std::int64_t limit_ms);

// A program of the build tree: VELMORA_BUILD_DIR + "/" + relative (ctest sets
// the variable); empty when it is not set.
std::string BuiltProgram(const std::string& relative);

}  // namespace vel::platform::testing
