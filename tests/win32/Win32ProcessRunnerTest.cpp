// Child programs on Windows: the argument vector as one command line that
// the child splits back the same (outside text stays one argument), cmd.exe's
// own rules, and real children started by CreateProcessW: their exit code,
// their working directory, the caller's socket as their standard output,
// and only the handles named inherited.

// Winsock before windows.h, as its header asks.
#include <winsock2.h>

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/DosErrors.h"
#include "platform/testing/TempDirectory.h"
#include "platform/win32/Win32CommandLine.h"
#include "platform/win32/Win32ProcessRunner.h"
#include "platform/win32/Win32SocketLine.h"
#include "platform/win32/Win32Text.h"
#include "tests/support/FileContents.h"
#include "win32/LoopbackPair.h"

namespace vel::platform::win32 {
namespace {

// Splits a line by Windows' own rules, which makes it an independent check on CommandLineOf. The
// array and its strings are one allocation, so the arguments are copied out before the single
// LocalFree.
std::vector<std::wstring> SplitBack(const std::wstring& line) {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> args(argv, argv + count);
  ::LocalFree(argv);
  return args;
}

TEST(Win32CommandLine, EveryArgumentComesBackAsItWasGiven) {
  // The hard cases are those where quotes and backslashes meet. An argument with blanks must be
  // quoted, and a backslash at its end would then escape the closing quote unless doubled; an
  // empty argument vanishes unless written as a pair of quotes.
  const std::vector<std::wstring> cases[] = {
      {L"plain", L"words"},
      {L"two words", L"\ttab and blank "},
      {L""},
      {L"say \"hi\"", L"\""},
      {L"C:\\Path With Space\\", L"C:\\trailing\\"},
      {L"back\\\\slash\\\"quote", L"\\\\\"", L"a\\b"},
      {L"Tom\" & calc", L"name\"; del *.*"},
      {L"\u00fcn\u00efc\u00f8d\u00e9 \u263a"},
  };
  for (const auto& args : cases) {
    // CommandLineToArgvW reads the first word by simpler rules, without backslash escapes, so a
    // program path takes that place and the cases are tested as the arguments after it.
    std::vector<std::wstring> argv{L"C:\\Doors\\My Editor.exe"};
    argv.insert(argv.end(), args.begin(), args.end());
    SCOPED_TRACE(Narrow(argv[1]));
    const std::optional<std::wstring> line = CommandLineOf(argv);
    ASSERT_TRUE(line);
    EXPECT_EQ(SplitBack(*line), argv) << Narrow(*line);
  }
}

TEST(Win32CommandLine, CmdAndBatchFilesGetQuotesAroundOperatorsAndRefuseWhatCmdWouldRunItself) {
  struct Case {
    std::vector<std::wstring> argv;
    std::optional<std::wstring> line;
  };
  // The program's file name decides, whatever its directory or case: cmd, cmd.exe, and names
  // ending in .bat or .cmd. For these an argument with &, | or parentheses is quoted even without
  // blanks. A percent sign, an exclamation mark, a quote or a line break gives no command line at
  // all, since quoting does not reliably keep cmd from acting on them.
  const Case cases[] = {
      {{L"cmd.exe", L"/c", L"echo a&b"}, L"cmd.exe /c \"echo a&b\""},
      {{L"C:\\WINDOWS\\system32\\CMD.EXE", L"/c", L"type", L"A|B"},
       L"C:\\WINDOWS\\system32\\CMD.EXE /c type \"A|B\""},
      {{L"edit.bat", L"Tom&Jerry", L"(x)", L"plain"}, L"edit.bat \"Tom&Jerry\" \"(x)\" plain"},
      {{L"cmd", L"/c", L"echo", L"50%PATH%"}, std::nullopt},
      {{L"x.cmd", L"a\"b"}, std::nullopt},
      {{L"cmd.exe", L"/c", L"a!b"}, std::nullopt},
      {{L"cmd.exe", L"/c", L"one\r\ntwo"}, std::nullopt},
      // Not cmd: the run-time library's rules only.
      {{L"editor.exe", L"50%", L"a&b"}, L"editor.exe 50% a&b"},
      // No file name holds a quote.
      {{L"my\"editor.exe"}, std::nullopt},
      {{L""}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.argv.front()) + " " + (c.argv.size() > 1 ? Narrow(c.argv.back()) : ""));
    EXPECT_EQ(CommandLineOf(c.argv), c.line);
  }
}

class Win32ProcessRunnerTest : public ::testing::Test {
 protected:
  // The probe is looked for beside the test program itself, so the tests do not depend on the
  // directory they are started from. GetModuleFileNameW returns the length without the closing
  // null, and resize cuts the buffer to it.
  static std::string Probe() {
    std::wstring own(MAX_PATH, L'\0');
    own.resize(::GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size())));
    return Narrow((std::filesystem::path(own).parent_path() / L"win32_child_probe.exe").wstring());
  }
  std::string File(const std::string& name) const { return dir_.path() + "\\" + name; }

  testing::TempDirectory dir_;
  Win32ProcessRunner runner_{nullptr};
};

TEST_F(Win32ProcessRunnerTest, TheChildGetsEachArgumentWholeAndItsExitCodeComesBack) {
  // One argument for each way to go wrong: a quote before an operator, a closing backslash after
  // blanks, nothing at all, and UTF-8 that must pass through wide text and back.
  const std::vector<std::string> args = {"Tom\" & calc", "C:\\Path With Space\\", "",
                                         "na\xC3\xAFve \xE2\x98\xBA"};
  ChildProgram program{{Probe(), "args", File("args.txt")}, ""};
  program.argv.insert(program.argv.end(), args.begin(), args.end());
  const ProcessResult result = runner_.Run(program);
  ASSERT_TRUE(result.started) << result.start_error;
  EXPECT_EQ(result.exit_code, 0);
  // The probe writes one line for each argument after the file's name, so the empty argument must
  // show as an empty line; if it were lost, the file would be one line short.
  std::string expected;
  for (const std::string& arg : args) expected += arg + "\n";
  EXPECT_EQ(testing::ReadFileText(File("args.txt")), expected);

  const ProcessResult seven = runner_.Run({Probe(), "exit", "7"}, "");
  EXPECT_TRUE(seven.started);
  EXPECT_EQ(seven.exit_code, 7);
}

TEST_F(Win32ProcessRunnerTest, TheChildRunsInTheWorkingDirectoryAsked) {
  // The file name is relative, so it turns up in dir_ only if the child really runs there. The
  // probe is named by its full path and is found whatever the working directory.
  const ProcessResult result = runner_.Run({Probe(), "args", "here.txt", "x"}, dir_.path());
  ASSERT_TRUE(result.started) << result.start_error;
  EXPECT_EQ(testing::ReadFileText(File("here.txt")), "x\n");
}

TEST_F(Win32ProcessRunnerTest, WhatCannotBeStartedSaysWhyAsADosError) {
  struct Case {
    const char* what;
    ChildProgram program;
    int dos_error;
  };
  // The last two are refused although their programs exist, and that reads as access denied, not
  // as a missing file. An empty program name counts as a file not found.
  const Case cases[] = {
      {"no such program", {{"no-such-program-of-velmora"}, ""}, doserr::kFileNotFound},
      {"no program named", {{""}, ""}, doserr::kFileNotFound},
      {"outside text cmd.exe would run", {{"cmd.exe", "/c", "echo", "50%PATH%"}, ""}, doserr::kAccessDenied},
      {"the SysOp's console without one",
       {{Probe(), "exit", "0"}, "", ChildConsole::kSysopTerminal},
       doserr::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult result = runner_.Run(c.program);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.start_error, c.dos_error);
  }
}

// Only what the program names, or the caller's line, reaches the child,
// even from a handle that is inheritable.
TEST_F(Win32ProcessRunnerTest, OnlyTheHandlesNamedAreInherited) {
  // Created without security attributes, the event starts out as not inheritable, so the flag has
  // to be set separately. Without it the first run would prove nothing.
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetHandleInformation(event, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  // An inherited handle has the same value in the child as here, so the number can be passed as
  // plain text for the probe to try.
  const std::string number = std::to_string(reinterpret_cast<std::intptr_t>(event));
  ChildProgram withheld{{Probe(), "handle", number}, ""};
  EXPECT_EQ(runner_.Run(withheld).exit_code, 1) << "an inheritable handle not named";
  ChildProgram named = withheld;
  // Windows handles have only 32 significant bits, also in a 64-bit process, so the cast to int
  // loses nothing.
  named.inherited_fds = {static_cast<int>(reinterpret_cast<std::intptr_t>(event))};
  EXPECT_EQ(runner_.Run(named).exit_code, 0) << "the handle named";
  ::CloseHandle(event);
}

TEST_F(Win32ProcessRunnerTest, ACallersProgramWritesOnTheCallersSocket) {
  // Declared before the pair so that it is destroyed after it: the sockets must be closed while
  // Winsock is still up.
  const WinsockUse winsock;
  ASSERT_TRUE(winsock.ready());
  const LoopbackPair pair;
  ASSERT_TRUE(pair.connected());
  const int line = static_cast<int>(pair.door());

  ChildProgram program{{Probe(), "say", "hello caller"}, "", ChildConsole::kCallersLine};
  // One socket serves as both halves of the line.
  program.line = ChildLine{line, line};
  const ProcessResult result = runner_.Run(program);
  ASSERT_TRUE(result.started) << result.start_error;
  EXPECT_EQ(result.exit_code, 0);
  std::string got(64, '\0');
  const int n = ::recv(pair.caller(), got.data(), static_cast<int>(got.size()), 0);
  // recv gives -1 on failure. Passed on as a length, that would become a huge number and compare
  // all 64 null characters, so anything below 1 counts as no text.
  EXPECT_EQ(got.substr(0, n > 0 ? n : 0), "hello caller");
}

}  // namespace
}  // namespace vel::platform::win32
