/*
 * Asks BuiltProgram for each path; found() looks at the host's alone, which stands for all three.
 */
#include "tests/support/ConsolePrograms.h"

#include "tests/support/ProgramRun.h"

namespace vel::door::testing {

ConsolePrograms FindConsolePrograms() {
  return {.host = platform::testing::BuiltProgram("tools/velmora-door-host"),
          .door = platform::testing::BuiltProgram("door/Velmora"),
          .console = platform::testing::BuiltProgram("console/velmora-console")};
}

}  // namespace vel::door::testing
