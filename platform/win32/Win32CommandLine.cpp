#include "platform/win32/Win32CommandLine.h"

#include <algorithm>
#include <cwctype>

namespace vel::platform::win32 {
namespace {

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::wstring QuotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each stands doubled,
    // and the quote itself behind one more.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  quoted += L'"';
  return quoted;
}

bool RunsUnderCmd(const std::wstring& program) {
  const std::wstring name = Lower(program.substr(program.find_last_of(L"\\/:") + 1));
  return name == L"cmd" || name == L"cmd.exe" || EndsWith(name, L".bat") || EndsWith(name, L".cmd");
}

std::optional<std::wstring> CommandLineOf(const std::vector<std::wstring>& argv) {
  if (argv.empty() || argv.front().empty() || argv.front().find(L'"') != std::wstring::npos)
    return std::nullopt;
  const bool cmd = RunsUnderCmd(argv.front());
  // The program's name is read up to the closing quote, with no escapes.
  std::wstring line =
      argv.front().find_first_of(L" \t") == std::wstring::npos ? argv.front() : L"\"" + argv.front() + L"\"";
  for (std::size_t i = 1; i < argv.size(); ++i) {
    line += L' ';
    if (!cmd) {
      line += QuotedArgument(argv[i]);
      continue;
    }
    if (argv[i].find_first_of(L"\"%!\r\n") != std::wstring::npos) return std::nullopt;
    // cmd.exe takes its operators and separators literally only in quotes.
    const bool plain = !argv[i].empty() && argv[i].find_first_of(L" \t&|<>^(),;=") == std::wstring::npos;
    line += plain ? argv[i] : L"\"" + argv[i] + L"\"";
  }
  return line;
}

}  // namespace vel::platform::win32
