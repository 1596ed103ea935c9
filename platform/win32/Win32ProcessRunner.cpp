/*
 * Runs a child program to its end and gives its exit code, or a DOS error when it did not start.
 * Run builds the command line, gathers the handles the child may inherit, lends the console where
 * the child uses it, then starts the child and blocks until it exits. Refusals that can be known
 * early come before the console is lent, so they leave the screen alone.
 */
#include "platform/win32/Win32ProcessRunner.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/DosErrors.h"
#include "platform/win32/Win32CommandLine.h"
#include "platform/win32/Win32Text.h"

namespace vel::platform::win32 {
namespace {

ProcessResult NotStarted(int dos_error) { return ProcessResult{false, 0, dos_error}; }

// The number is the handle's own value, not a run-time descriptor to look up.
HANDLE HandleOfNumber(int number) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(number)); }

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// The child's handles: the three standard ones and the others it inherits,
// each made inheritable (an explicit list takes inheritable handles only).
class Inheritance {
 public:
  void Standard(HANDLE input, HANDLE output, HANDLE error) {
    input_ = Add(input);
    output_ = Add(output);
    error_ = Add(error);
  }
  // An unusable handle gives null and stays off the list, so the child simply lacks it. Output and
  // error are often the same handle, and CreateProcessW refuses a list with duplicates, so each
  // goes in once.
  HANDLE Add(HANDLE handle) {
    if (!Usable(handle) || !::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
      return nullptr;
    if (std::find(list_.begin(), list_.end(), handle) == list_.end()) list_.push_back(handle);
    return handle;
  }
  // The attribute list for CreateProcessW; false when the system has none.
  bool Prepare(STARTUPINFOEXW& info) {
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = input_;
    info.StartupInfo.hStdOutput = output_;
    info.StartupInfo.hStdError = error_;
    // With nothing to inherit no attribute list is made, and any() turns inheritance off in
    // CreateProcessW.
    if (list_.empty()) return true;
    // The first call is expected to fail; it only tells the size to allocate.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    attributes_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!::InitializeProcThreadAttributeList(attributes_, 1, 0, &size)) {
      // Cleared so that the destructor does not delete a list that was never initialized.
      attributes_ = nullptr;
      return false;
    }
    if (!::UpdateProcThreadAttribute(attributes_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, list_.data(),
                                     list_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      return false;
    }
    info.lpAttributeList = attributes_;
    return true;
  }
  bool any() const { return !list_.empty(); }
  ~Inheritance() {
    if (attributes_ != nullptr) ::DeleteProcThreadAttributeList(attributes_);
  }

 private:
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  HANDLE error_ = nullptr;
  std::vector<HANDLE> list_;
  std::vector<unsigned char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST attributes_ = nullptr;
};

// Lends the console for the length of a scope, so that every return from Run takes it back. Not
// copyable, as a copy would reclaim twice; a null console makes it do nothing.
class HandedOver {
 public:
  explicit HandedOver(ConsoleHandover* console) : console_(console) {
    if (console_ != nullptr) console_->Release();
  }
  ~HandedOver() {
    if (console_ != nullptr) console_->Reclaim();
  }
  HandedOver(const HandedOver&) = delete;
  HandedOver& operator=(const HandedOver&) = delete;

 private:
  ConsoleHandover* console_;
};

int DosErrorOfStart(DWORD error) {
  switch (error) {
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      return doserr::kInvalidFormat;
    // CreateProcessW gives this when the working directory is not valid.
    case ERROR_DIRECTORY:
      return doserr::kPathNotFound;
    default:
      return DosErrorOfWin32(error);
  }
}

}  // namespace

ProcessResult Win32ProcessRunner::Run(const ChildProgram& program) {
  std::vector<std::wstring> argv;
  for (const std::string& arg : program.argv) argv.push_back(Widen(arg));
  if (argv.empty() || argv.front().empty()) return NotStarted(doserr::kFileNotFound);
  const std::optional<std::wstring> command_line = CommandLineOf(argv);
  if (!command_line) return NotStarted(doserr::kAccessDenied);
  std::wstring line = *command_line;  // CreateProcessW may write into it

  Inheritance inherited;
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  switch (program.console) {
    case ChildConsole::kDoor:
      inherited.Standard(::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE), error);
      break;
    case ChildConsole::kSysopTerminal:
      // Only this choice insists on a console to lend; kDoor runs without one on the plain
      // standard handles.
      if (console_ == nullptr) return NotStarted(doserr::kAccessDenied);
      inherited.Standard(::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE), error);
      break;
    case ChildConsole::kCallersLine:
      if (program.line.in_fd < 0 || program.line.out_fd < 0) return NotStarted(doserr::kAccessDenied);
      inherited.Standard(HandleOfNumber(program.line.in_fd), HandleOfNumber(program.line.out_fd), error);
      break;
  }
  for (int fd : program.inherited_fds) inherited.Add(HandleOfNumber(fd));
  STARTUPINFOEXW info{};
  if (!inherited.Prepare(info)) return NotStarted(doserr::kNotEnoughMemory);

  if (before_child_) before_child_();
  // Comes after before_child_ and before the announcement, which has to appear on the console
  // already released. A child on the caller's line leaves the console where it is.
  HandedOver handed_over(program.console == ChildConsole::kCallersLine ? nullptr : console_);
  if (console_ != nullptr && program.console != ChildConsole::kCallersLine && !program.announcement.empty()) {
    console_->Announce(program.announcement);
  }
  PROCESS_INFORMATION process{};
  const std::wstring directory = Widen(program.working_dir);
  // The command line carries the program name, as no application name is given. A null environment
  // passes on our own, and a null directory starts the child in our current one.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherited.any(),
                        EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &info.StartupInfo, &process)) {
    // The error is read before handed_over is destroyed, as Reclaim may change the last error.
    return NotStarted(DosErrorOfStart(::GetLastError()));
  }
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  const bool known = ::GetExitCodeProcess(process.hProcess, &code) != 0;
  ::CloseHandle(process.hProcess);
  // A child that ran counts as started even if its code cannot be read, which gives -1. Codes
  // above 0x7FFFFFFF turn negative: 0xC0000005 becomes -1073741819.
  return ProcessResult{true, known ? static_cast<int>(code) : -1};
}

}  // namespace vel::platform::win32

namespace vel::platform {

std::unique_ptr<ProcessRunner> MakeStandardIoRunner() {
  // With no console, nothing is lent or announced and kSysopTerminal is refused.
  return std::make_unique<win32::Win32ProcessRunner>(nullptr);
}

}  // namespace vel::platform
