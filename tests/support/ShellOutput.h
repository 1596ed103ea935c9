#pragma once
// Runs a command line through /bin/sh and returns what it wrote on standard
// output, for tests that run the built programs as a user would.

#include <string>

namespace vel::platform::testing {

// Empty when the shell cannot be started.
std::string ShellOutput(const std::string& command);

// The text as one word for the shell: in single quotes, any quote inside
// closed and reopened.
std::string ShellQuoted(const std::string& text);

}  // namespace vel::platform::testing
