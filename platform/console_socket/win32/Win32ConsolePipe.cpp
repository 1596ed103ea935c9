#include "platform/console_socket/win32/Win32ConsolePipe.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WaitHandle.h"

namespace vel::platform::console_socket {

namespace {

using platform::win32::Narrow;
using platform::win32::WaitHandleOf;
using platform::win32::Widen;

constexpr DWORD kPipeBufferBytes = 64 * 1024;
constexpr std::size_t kReadBytes = 4096;
// A write handed to the pipe at once; more waits for the next SendNow.
constexpr std::size_t kWriteBytes = 64 * 1024;
constexpr DWORD kConnectWaitMs = 2000;

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr)
      : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~OwnedHandle() {
    if (handle_ != nullptr) ::CloseHandle(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, nullptr); }

 private:
  HANDLE handle_;
};

HANDLE NewEvent() { return ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }

std::wstring SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return L"";
  std::wstring result(text);
  ::LocalFree(text);
  return result;
}

// The user of a token and whether the administrators' group is enabled in it.
win32::PipeServer UserOfToken(HANDLE token) {
  win32::PipeServer who;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> user(size);
  if (size != 0 && ::GetTokenInformation(token, TokenUser, user.data(), size, &size))
    who.user_sid = SidText(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
  size = 0;
  ::GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  std::vector<std::uint8_t> groups(size);
  if (size != 0 && ::GetTokenInformation(token, TokenGroups, groups.data(), size, &size)) {
    const auto* list = reinterpret_cast<TOKEN_GROUPS*>(groups.data());
    for (DWORD i = 0; i < list->GroupCount; ++i) {
      if (::IsWellKnownSid(list->Groups[i].Sid, WinBuiltinAdministratorsSid) &&
          (list->Groups[i].Attributes & SE_GROUP_ENABLED) != 0)
        who.administrator = true;
    }
  }
  return who;
}

// A pipe instance with its security, first or further.
HANDLE NewInstance(const std::string& name, bool first) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
          win32::PipeSecurity(win32::OwnUserSid()).c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return INVALID_HANDLE_VALUE;
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  const HANDLE pipe = ::CreateNamedPipeW(
      Widen(name).c_str(),
      PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, PIPE_UNLIMITED_INSTANCES,
      kPipeBufferBytes, kPipeBufferBytes, 0, &attributes);
  const DWORD error = ::GetLastError();
  ::LocalFree(descriptor);
  ::SetLastError(error);
  return pipe;
}

}  // namespace

// One end of a connected pipe with a read always pending while the peer is
// there, so that a wait on its event sees the peer's bytes or its end.
struct ConsoleLink::State {
  explicit State(HANDLE pipe) : pipe_(pipe) {
    read_.hEvent = read_event_.get();
    write_.hEvent = write_event_.get();
    StartRead();
  }
  ~State() {
    // The system writes into the buffers until the pending calls are done.
    ::CancelIoEx(pipe_.get(), nullptr);
    DWORD n = 0;
    if (read_pending_) ::GetOverlappedResult(pipe_.get(), &read_, &n, TRUE);
    if (write_pending_) ::GetOverlappedResult(pipe_.get(), &write_, &n, TRUE);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  int WaitHandle() const { return WaitHandleOf(read_event_.get()); }

  std::optional<std::size_t> SendNow(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      if (!FinishWrite()) return std::nullopt;
      if (write_pending_) break;
      const std::size_t take = std::min(bytes.size() - sent, kWriteBytes);
      unsent_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(sent),
                     bytes.begin() + static_cast<std::ptrdiff_t>(sent + take));
      if (!::WriteFile(pipe_.get(), unsent_.data(), static_cast<DWORD>(take), nullptr, &write_) &&
          ::GetLastError() != ERROR_IO_PENDING) {
        gone_ = true;
        return std::nullopt;
      }
      // Taken: the pipe sends it, at once or once the peer reads.
      write_pending_ = true;
      sent += take;
    }
    return sent;
  }

  bool ReceiveNow(std::vector<std::uint8_t>& into, std::size_t limit) {
    std::size_t taken = 0;
    while (taken < limit && !gone_) {
      DWORD n = 0;
      if (!::GetOverlappedResult(pipe_.get(), &read_, &n, FALSE)) {
        if (::GetLastError() == ERROR_IO_INCOMPLETE) return true;
        read_pending_ = false;
        gone_ = true;
        break;
      }
      read_pending_ = false;
      into.insert(into.end(), buffer_.begin(), buffer_.begin() + n);
      taken += n;
      // Past the limit the event stays set and the next look takes the rest.
      if (taken < limit) StartRead();
    }
    return !gone_;
  }

  bool WaitToReceive(int timeout_ms) {
    return gone_ || ::WaitForSingleObject(read_event_.get(), Timeout(timeout_ms)) == WAIT_OBJECT_0;
  }

  bool WaitToSend(int timeout_ms) {
    if (!write_pending_) return true;
    return ::WaitForSingleObject(write_event_.get(), Timeout(timeout_ms)) == WAIT_OBJECT_0 && FinishWrite();
  }

  static DWORD Timeout(int timeout_ms) { return timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms); }

  void StartRead() {
    // Done at once or later, the result comes through the OVERLAPPED and its event.
    if (::ReadFile(pipe_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), nullptr, &read_) ||
        ::GetLastError() == ERROR_IO_PENDING) {
      read_pending_ = true;
      return;
    }
    gone_ = true;
    ::SetEvent(read_event_.get());  // a wait sees the end
  }

  // False once the peer has gone.
  bool FinishWrite() {
    if (!write_pending_) return !gone_;
    DWORD n = 0;
    if (::GetOverlappedResult(pipe_.get(), &write_, &n, FALSE)) {
      write_pending_ = false;
      return true;
    }
    if (::GetLastError() == ERROR_IO_INCOMPLETE) return true;
    write_pending_ = false;
    gone_ = true;
    return false;
  }

  OwnedHandle pipe_;
  OwnedHandle read_event_{NewEvent()};
  OwnedHandle write_event_{NewEvent()};
  OVERLAPPED read_{};
  OVERLAPPED write_{};
  std::array<std::uint8_t, kReadBytes> buffer_{};
  std::vector<std::uint8_t> unsent_;
  bool read_pending_ = false;
  bool write_pending_ = false;
  bool gone_ = false;
};

ConsoleLink::ConsoleLink(std::unique_ptr<State> state) : state_(std::move(state)) {}
ConsoleLink::~ConsoleLink() = default;
int ConsoleLink::WaitHandle() const { return state_->WaitHandle(); }
std::optional<std::size_t> ConsoleLink::SendNow(std::span<const std::uint8_t> bytes) {
  return state_->SendNow(bytes);
}
bool ConsoleLink::ReceiveNow(std::vector<std::uint8_t>& into, std::size_t limit) {
  return state_->ReceiveNow(into, limit);
}
bool ConsoleLink::WaitToReceive(int timeout_ms) { return state_->WaitToReceive(timeout_ms); }
bool ConsoleLink::WaitToSend(int timeout_ms) { return state_->WaitToSend(timeout_ms); }

// The door's pipe listener.
struct ConsoleListener::State {
  std::unique_ptr<win32::PipeListener> pipe;
};

ConsoleListener::ConsoleListener(std::unique_ptr<State> state) : state_(std::move(state)) {}
ConsoleListener::~ConsoleListener() = default;
int ConsoleListener::WaitHandle() const { return state_->pipe->WaitHandle(); }
ConsoleListener::Taken ConsoleListener::Accept() { return state_->pipe->Accept(); }

namespace win32 {

std::unique_ptr<ConsoleLink> LinkOnPipe(void* connected_pipe) {
  return std::make_unique<ConsoleLink>(
      std::make_unique<ConsoleLink::State>(static_cast<HANDLE>(connected_pipe)));
}

std::string PipeNameOf(const std::string& node_path) {
  std::error_code error;
  std::wstring full =
      std::filesystem::absolute(std::filesystem::path(Widen(node_path)), error).lexically_normal().wstring();
  if (error) full = Widen(node_path);
  std::replace(full.begin(), full.end(), L'/', L'\\');
  ::CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
  // FNV-1a over the UTF-8 bytes: short, the same in every process.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : Narrow(full)) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3ull;
  }
  char digits[17];
  std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash));
  return std::string("\\\\.\\pipe\\velmora-") + digits;
}

std::wstring PipeSecurity(const std::wstring& user_sid) {
  return L"D:P(A;;GA;;;" + user_sid + L")(A;;GA;;;BA)";
}

std::wstring OwnUserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return L"";
  const OwnedHandle owned(token);
  return UserOfToken(token).user_sid;
}

std::optional<PipeServer> ServerOf(void* pipe) {
  ULONG pid = 0;
  if (!::GetNamedPipeServerProcessId(pipe, &pid)) return std::nullopt;
  win32::PipeServer who;
  const OwnedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  HANDLE token = nullptr;
  if (process.get() != nullptr && ::OpenProcessToken(process.get(), TOKEN_QUERY, &token)) {
    const OwnedHandle owned(token);
    who = UserOfToken(token);
  }
  who.pid = pid;
  return who;
}

bool TrustsServer(const PipeServer& server, const std::wstring& own_sid) {
  if (server.user_sid.empty()) return false;
  return server.user_sid == own_sid || server.user_sid == L"S-1-5-18" || server.administrator;
}

std::string UserName(const std::wstring& sid) {
  PSID binary = nullptr;
  if (!::ConvertStringSidToSidW(sid.c_str(), &binary)) return Narrow(sid);
  std::array<wchar_t, 256> name{};
  std::array<wchar_t, 256> domain{};
  DWORD name_size = name.size();
  DWORD domain_size = domain.size();
  SID_NAME_USE use{};
  const bool known =
      ::LookupAccountSidW(nullptr, binary, name.data(), &name_size, domain.data(), &domain_size, &use) != 0;
  ::LocalFree(binary);
  if (!known) return Narrow(sid);
  const std::wstring account =
      domain_size > 0 ? std::wstring(domain.data()) + L"\\" + name.data() : name.data();
  return Narrow(account) + " (" + Narrow(sid) + ")";
}

// ---- PipeListener ---------------------------------------------------------

// An instance waiting for a console, its connection pending on the event.
// The event is the listener's, one for every instance in turn, so that
// what a wait watches stays the same.
struct PipeListener::Instance {
  OwnedHandle pipe;
  OVERLAPPED connect{};
  bool connected = false;

  Instance(HANDLE handle, HANDLE event) : pipe(handle) {
    connect.hEvent = event;
    ::ResetEvent(event);
    if (::ConnectNamedPipe(pipe.get(), &connect)) {
      connected = true;
    } else if (::GetLastError() == ERROR_PIPE_CONNECTED) {
      // The console came between the making and the wait.
      connected = true;
      ::SetEvent(event);
    }
  }
  ~Instance() {
    if (pipe.get() == nullptr) return;
    ::CancelIoEx(pipe.get(), &connect);
    DWORD n = 0;
    ::GetOverlappedResult(pipe.get(), &connect, &n, TRUE);
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  bool Connected() {
    DWORD n = 0;
    if (!connected && ::GetOverlappedResult(pipe.get(), &connect, &n, FALSE)) connected = true;
    return connected;
  }
};

PipeListener::Made PipeListener::Listen(const std::string& node_path) {
  const HANDLE pipe = NewInstance(PipeNameOf(node_path), true);
  if (pipe == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // The first instance is someone else's: a running door, or a pipe
    // another user made first under the name.
    if (error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY) return Made{nullptr, true, ""};
    return Made{nullptr, false,
                node_path + ": no pipe can be made (" + platform::win32::Win32ErrorText(error) + ")"};
  }
  std::unique_ptr<PipeListener> listener(new PipeListener(node_path, pipe));
  // The marker says a door listens here (--list); a stale one is replaced.
  if (!OwnedHandle(::CreateFileW(Widen(node_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))
           .get()) {
    const DWORD error = ::GetLastError();
    listener->marked_ = false;
    return Made{nullptr, false,
                node_path + " cannot be made (" + platform::win32::Win32ErrorText(error) + ")"};
  }
  return Made{std::move(listener), false, ""};
}

PipeListener::PipeListener(std::string node_path, void* first_instance)
    : node_path_(std::move(node_path)),
      connected_(NewEvent()),
      waiting_(
          std::make_unique<Instance>(static_cast<HANDLE>(first_instance), static_cast<HANDLE>(connected_))) {}

PipeListener::~PipeListener() {
  // The marker goes while the pipe is still this door's: no later door can
  // have made its own before the pipe's last instance has closed.
  if (marked_) ::DeleteFileW(Widen(node_path_).c_str());
  waiting_.reset();
  ::CloseHandle(static_cast<HANDLE>(connected_));
}

int PipeListener::WaitHandle() const { return WaitHandleOf(connected_); }

ConsoleListener::Taken PipeListener::Accept() {
  if (!waiting_->Connected()) return {};
  const HANDLE next = NewInstance(PipeNameOf(node_path_), false);
  if (next == INVALID_HANDLE_VALUE)
    return ConsoleListener::Taken{ConsoleListener::Taken::Outcome::kOutOfResources, nullptr};
  std::unique_ptr<Instance> connected = std::exchange(waiting_, std::make_unique<Instance>(next, connected_));
  return ConsoleListener::Taken{ConsoleListener::Taken::Outcome::kConnection,
                                LinkOnPipe(connected->pipe.release())};
}

}  // namespace win32

// No signal interrupts a call on Windows: the termination has nothing to end here.
DoorConnection ConnectToDoor(const std::string& path, const Termination&) {
  const std::wstring name = Widen(win32::PipeNameOf(path));
  const ULONGLONG give_up = ::GetTickCount64() + kConnectWaitMs;
  for (;;) {
    // Identification only: the pipe's server may learn who connects, never
    // act as him.
    const HANDLE pipe =
        ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      OwnedHandle owned(pipe);
      const auto server = win32::ServerOf(pipe);
      if (!server || !win32::TrustsServer(*server, win32::OwnUserSid())) {
        const std::string who =
            server && !server->user_sid.empty()
                ? win32::UserName(server->user_sid) + " (process " + std::to_string(server->pid) + ")"
                : "a process whose user cannot be read";
        return DoorConnection{
            nullptr, "Refusing " + path + ": its pipe is served by " + who + ", not by " + TrustedUsers()};
      }
      return DoorConnection{win32::LinkOnPipe(owned.release()), ""};
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED)
      return DoorConnection{
          nullptr, "Refusing " + path + ": its pipe is another user's, not " + TrustedUsers() + "'s"};
    // Every instance busy: a door that is answering, only slowly.
    const ULONGLONG now = ::GetTickCount64();
    if (error != ERROR_PIPE_BUSY || now >= give_up) return {};
    ::WaitNamedPipeW(name.c_str(), static_cast<DWORD>(give_up - now));
  }
}

ListenerOpening ListenForConsoles(const std::string& path, const Termination&) {
  win32::PipeListener::Made made = win32::PipeListener::Listen(path);
  if (made.listener != nullptr)
    return ListenerOpening{Listening::Outcome::kListening,
                           std::make_unique<ConsoleListener>(std::make_unique<ConsoleListener::State>(
                               ConsoleListener::State{std::move(made.listener)})),
                           ""};
  return ListenerOpening{made.held ? Listening::Outcome::kHeld : Listening::Outcome::kFailed, nullptr,
                         made.problem};
}

}  // namespace vel::platform::console_socket
