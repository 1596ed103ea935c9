/*
 * Collects a shell command's standard output through a pipe until it closes, and quotes text for
 * use in such a command.
 */
#include "tests/support/ShellOutput.h"

#include <cstdio>

namespace vel::platform::testing {

std::string ShellOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote goes between two quoted parts:
      // a'b becomes 'a'\''b'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace vel::platform::testing
