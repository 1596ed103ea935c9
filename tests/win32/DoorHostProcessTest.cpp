// The built door on Windows as a SysOp and a caller meet it, as a user
// would: velmora-door-host.exe hands a TCP caller on 127.0.0.1 to
// Velmora.exe through DOOR32.SYS and an inherited socket; the SysOp's keys
// are the host's standard input (a pipe, each byte a key), the door's
// screen not being on a console. The caller pages and the SysOp answers, or
// the door starts with the forced chat (/F); both sides type, and the
// SysOp's ESC ends the chat. The SysOp's console attaches to the running
// door over its named pipe as velmora-console.exe does, and types there.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/console_socket/ConsoleSocket.h"
#include "platform/win32/Win32CommandLine.h"
#include "platform/win32/Win32Text.h"
#include "sysop_console/ConsoleClient.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/TcpCaller.h"
#include "tests/support/WaitUntil.h"

namespace vel::door::testing {
namespace {

constexpr int kWaitMs = 30'000;
// The reason's input field: the door waits for the reason once it is drawn.
const std::string kReasonField(79, '\xFA');

// A program beside the tests' build tree: tests/win32/x.exe -> <build>/<relative>.
std::filesystem::path BuiltProgram(const std::wstring& relative) {
  std::wstring own(MAX_PATH, L'\0');
  own.resize(::GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size())));
  return std::filesystem::path(own).parent_path().parent_path().parent_path() / relative;
}

// The door host started as a BBS would run it, its standard input a pipe
// the SysOp types into, its output in a file; the host and the door it runs
// are ended with the job when the object goes.
class DoorHostRun {
 public:
  DoorHostRun(const DoorDirectory& dir, int port, const std::vector<std::wstring>& door_switches) {
    std::vector<std::wstring> argv{BuiltProgram(L"tools\\velmora-door-host.exe").wstring(),
                                   L"--once",
                                   L"--port",
                                   std::to_wstring(port),
                                   L"--",
                                   BuiltProgram(L"door\\Velmora.exe").wstring()};
    argv.insert(argv.end(), door_switches.begin(), door_switches.end());
    std::wstring line = *platform::win32::CommandLineOf(argv);
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE keys_in = nullptr;
    ::CreatePipe(&keys_in, &keys_, &inheritable, 0);
    ::SetHandleInformation(keys_, HANDLE_FLAG_INHERIT, 0);
    HANDLE output =
        ::CreateFileW(platform::win32::Widen(dir.File("host-output.txt")).c_str(), GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS, 0, nullptr);
    job_ = ::CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = keys_in;
    startup.hStdOutput = output;
    startup.hStdError = output;
    ::SetEnvironmentVariableW(L"VELMORA_SOUND", L"none");
    PROCESS_INFORMATION process{};
    started_ =
        ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                         nullptr, platform::win32::Widen(dir.path()).c_str(), &startup, &process) != 0;
    ::CloseHandle(keys_in);
    ::CloseHandle(output);
    if (!started_) return;
    ::AssignProcessToJobObject(job_, process.hProcess);
    ::ResumeThread(process.hThread);
    ::CloseHandle(process.hThread);
    process_ = process.hProcess;
  }
  ~DoorHostRun() {
    ::CloseHandle(keys_);
    if (process_ != nullptr) ::CloseHandle(process_);
    ::CloseHandle(job_);
  }
  DoorHostRun(const DoorHostRun&) = delete;
  DoorHostRun& operator=(const DoorHostRun&) = delete;

  bool started() const { return started_; }
  void Keys(const std::string& keys) const {
    DWORD written = 0;
    ::WriteFile(keys_, keys.data(), static_cast<DWORD>(keys.size()), &written, nullptr);
  }
  // The host's exit code, or -1 when it is still running after the wait.
  int WaitForExit() const {
    if (::WaitForSingleObject(process_, kWaitMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(process_, &code);
    return static_cast<int>(code);
  }

 private:
  HANDLE keys_ = nullptr;
  HANDLE job_ = nullptr;
  HANDLE process_ = nullptr;
  bool started_ = false;
};

class DoorHostProcess : public ::testing::Test {
 protected:
  std::string Log() const { return dir_.Read("VELMORA.LOG"); }
  bool LogShows(const std::string& line) const {
    return platform::testing::WaitUntil([&] { return Log().find(line) != std::string::npos; }, kWaitMs);
  }
  // Both sides type in the chat and each sees the other's words; the
  // SysOp's ESC ends it and the call with exit code 0.
  void ChatAndEnd(platform::testing::TcpCaller& caller, DoorHostRun& host) {
    ASSERT_TRUE(LogShows("SysOp Chatted with user [ANSi]\r\n")) << Log() << dir_.Read("host-output.txt");
    caller.Send("hello sysop");
    EXPECT_TRUE(caller.ReadUntilPlain("hello sysop"))
        << platform::testing::PlainCallerText(caller.received());
    host.Keys("hi caller");
    EXPECT_TRUE(caller.ReadUntilPlain("hi caller")) << platform::testing::PlainCallerText(caller.received());
    host.Keys("\x1b");
    EXPECT_TRUE(caller.ReadUntil("Back at the door host (exit code 0)")) << caller.received();
    EXPECT_EQ(host.WaitForExit(), 0) << dir_.Read("host-output.txt");
  }

  DoorDirectory dir_{PagingConfig(30), "TONE 440 20\r\nTONE 660 20\r\n"};
};

TEST_F(DoorHostProcess, ASocketCallerPagesTheSysopAnswersWithCAndTheyChat) {
  const int port = platform::testing::FreeLoopbackPort();
  DoorHostRun host(dir_, port, {});
  ASSERT_TRUE(host.started());
  platform::testing::TcpCaller caller(kWaitMs);
  ASSERT_TRUE(caller.Connect(port)) << dir_.Read("host-output.txt");
  ASSERT_TRUE(caller.ReadUntil(kReasonField)) << caller.received() << dir_.Read("host-output.txt");
  caller.Send("I need the SysOp\r");
  ASSERT_TRUE(caller.ReadUntilPlain("To Abort Page")) << caller.received();
  ASSERT_TRUE(LogShows("Test Caller paged the SysOp\r\n")) << Log();
  host.Keys("C");
  ChatAndEnd(caller, host);
  EXPECT_NE(dir_.Read("host-output.txt").find("Caller connected; running the door with handle "),
            std::string::npos)
      << dir_.Read("host-output.txt");
}

TEST_F(DoorHostProcess, TheForcedChatStartsAtOnce) {
  const int port = platform::testing::FreeLoopbackPort();
  DoorHostRun host(dir_, port, {L"/F"});
  ASSERT_TRUE(host.started());
  platform::testing::TcpCaller caller(kWaitMs);
  ASSERT_TRUE(caller.Connect(port)) << dir_.Read("host-output.txt");
  ChatAndEnd(caller, host);
  EXPECT_EQ(Log().find("paged the SysOp"), std::string::npos) << Log();
}

TEST_F(DoorHostProcess, TheSysopsConsoleAttachesToTheRunningDoorAndTypesInTheChat) {
  const int port = platform::testing::FreeLoopbackPort();
  DoorHostRun host(dir_, port, {L"/F"});
  ASSERT_TRUE(host.started());
  platform::testing::TcpCaller caller(kWaitMs);
  ASSERT_TRUE(caller.Connect(port)) << dir_.Read("host-output.txt");
  ASSERT_TRUE(LogShows("SysOp Chatted with user [ANSi]\r\n")) << Log() << dir_.Read("host-output.txt");

  // The door's marker in its console directory names the node's pipe.
  const std::string consoles = dir_.path() + "\\run";
  std::vector<int> nodes;
  ASSERT_TRUE(platform::testing::WaitUntil(
      [&] { return !(nodes = platform::console_socket::ConsoleNodes(consoles)).empty(); }, kWaitMs))
      << Log();
  std::string refusal;
  auto console = sysop_console::ConsoleClient::Connect(
      platform::console_socket::ConsoleSocketPath(consoles, nodes[0]), platform::kNoTermination, &refusal);
  ASSERT_NE(console, nullptr) << refusal;
  const auto first = console->WaitFrame(kWaitMs);
  ASSERT_TRUE(first && first->type == sysop_console::FrameType::kHello);
  const auto hello = sysop_console::DecodeHello(first->payload);
  ASSERT_TRUE(hello.has_value());
  EXPECT_EQ(hello->caller_name, "Test Caller");
  ASSERT_TRUE(console->Send(sysop_console::FrameType::kAttach, sysop_console::EncodeVersion()));
  // The whole screen comes first, the status bar with the caller's name in it.
  std::string screen;
  ASSERT_TRUE(platform::testing::WaitUntil(
      [&] {
        while (auto frame = console->WaitFrame(100)) {
          if (frame->type != sysop_console::FrameType::kCells) continue;
          const auto run = sysop_console::DecodeCells(frame->payload);
          for (const platform::Cell cell : run ? run->cells : std::vector<platform::Cell>{})
            screen += static_cast<char>(cell.ch);
        }
        return screen.find("Test Caller") != std::string::npos;
      },
      kWaitMs))
      << screen;

  // The first console to attach types: its keys are the SysOp's in the chat.
  const std::string typed = "from the console";
  ASSERT_TRUE(
      console->Send(sysop_console::FrameType::kKeys, std::vector<std::uint8_t>(typed.begin(), typed.end())));
  EXPECT_TRUE(caller.ReadUntilPlain(typed)) << platform::testing::PlainCallerText(caller.received());
  ASSERT_TRUE(console->Send(sysop_console::FrameType::kDetach));
  console.reset();

  host.Keys("\x1b");
  EXPECT_TRUE(caller.ReadUntil("Back at the door host (exit code 0)")) << caller.received();
  EXPECT_EQ(host.WaitForExit(), 0) << dir_.Read("host-output.txt");
  EXPECT_TRUE(platform::console_socket::ConsoleNodes(consoles).empty()) << "the door's marker goes with it";
}

}  // namespace
}  // namespace vel::door::testing
