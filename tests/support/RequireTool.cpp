/*
 * Finds a tool by the exit status of the shell's command -v, and takes CI from the environment,
 * where an empty VELMORA_CI counts as unset.
 */
#include "tests/support/RequireTool.h"

#include <cstdlib>

#include "tests/support/ShellOutput.h"

namespace vel::platform::testing {

bool ToolInstalled(const std::string& name) {
  return std::system(("command -v " + ShellQuoted(name) + " >/dev/null 2>&1").c_str()) == 0;
}

bool UnderCi() {
  const char* ci = std::getenv("VELMORA_CI");
  return ci != nullptr && *ci != '\0';
}

}  // namespace vel::platform::testing
