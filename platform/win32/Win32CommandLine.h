#pragma once
// A child's argument vector as the one command line CreateProcessW takes,
// quoted so that the child's run-time library (CommandLineToArgvW's rules)
// splits it back into the same arguments: outside text (a caller's name, a
// file name) stays one argument whatever it holds.

#include <optional>
#include <string>
#include <vector>

namespace vel::platform::win32 {

// One argument as CommandLineToArgvW reads it back: as it is when it has no
// blank or quote, else in quotes with each quote and the backslashes before
// a quote (or before the closing one) doubled as those rules want.
std::wstring QuotedArgument(const std::wstring& argument);

// The whole command line, or nothing when the arguments cannot reach the
// program intact: a program name with a quote in it (no file has one), or,
// for cmd.exe and batch files, which cmd.exe parses again by rules of its
// own, an argument with a quote, "%", "!" or a line break. There every
// argument with a blank, an operator or a separator goes in quotes.
std::optional<std::wstring> CommandLineOf(const std::vector<std::wstring>& argv);

// cmd.exe itself, or a .bat or .cmd file, which cmd.exe runs.
bool RunsUnderCmd(const std::wstring& program);

}  // namespace vel::platform::win32
