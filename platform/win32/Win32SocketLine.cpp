#include "platform/win32/Win32SocketLine.h"

// Winsock before windows.h, as its header asks.
#include <winsock2.h>

#include <windows.h>
#include <ws2tcpip.h>

#include <array>
#include <chrono>

#include "platform/win32/Win32WaitHandle.h"

namespace vel::platform::win32 {
namespace {

SOCKET Socket(std::uintptr_t handle) { return static_cast<SOCKET>(handle); }

// What the socket takes now: the count, 0 when it is full, nothing when
// the connection is gone. Wine answers send() on a socket that the process
// inherited with WSAENOTSOCK, though it reads and writes it as a file (its
// full buffer then fails the write): that way there.
std::optional<int> SendSome(std::uintptr_t socket, std::span<const std::uint8_t> bytes) {
  const int n =
      ::send(Socket(socket), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
  if (n >= 0) return n;
  const int error = ::WSAGetLastError();
  if (error == WSAEWOULDBLOCK) return 0;
  if (error != WSAENOTSOCK) return std::nullopt;
  DWORD written = 0;
  if (!::WriteFile(reinterpret_cast<HANDLE>(socket), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr)) {
    return 0;
  }
  return static_cast<int>(written);
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

WinsockUse::WinsockUse() {
  WSADATA data{};
  ready_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockUse::~WinsockUse() {
  if (ready_) ::WSACleanup();
}

// FIONREAD answers for sockets only, also for one the process inherited
// under Wine, whose getsockopt says it is none.
bool IsSocketHandle(std::uintptr_t handle) {
  u_long waiting = 0;
  return ::ioctlsocket(Socket(handle), FIONREAD, &waiting) == 0;
}

SocketLine::SocketLine(std::uintptr_t socket, bool telnet, bool utf8, const Termination& termination,
                       std::int64_t stall_limit_ms)
    : socket_(socket),
      termination_(termination),
      stall_limit_ms_(stall_limit_ms),
      event_(::WSACreateEvent()),
      traffic_(telnet, utf8) {
  // A keystroke's echo leaves as a few small sends; with Nagle's algorithm
  // each after the first would wait for the caller's acknowledgement.
  BOOL delay_off = FALSE;
  int size = sizeof delay_off;
  if (::getsockopt(Socket(socket_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&delay_off), &size) ==
          0 &&
      !delay_off) {
    const BOOL on = TRUE;
    nagle_was_on_ = ::setsockopt(Socket(socket_), IPPROTO_TCP, TCP_NODELAY,
                                 reinterpret_cast<const char*>(&on), sizeof on) == 0;
  }
  Select();
}

SocketLine::~SocketLine() {
  SendGathered();
  Deselect();
  if (nagle_was_on_) {
    const BOOL off = FALSE;
    ::setsockopt(Socket(socket_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&off), sizeof off);
  }
  ::WSACloseEvent(event_);
}

// The socket's arrivals, its room to send and its close set the event; it
// is non-blocking while selected.
void SocketLine::Select() {
  if (selected_) return;
  selected_ = ::WSAEventSelect(Socket(socket_), event_, FD_READ | FD_WRITE | FD_CLOSE) == 0;
  unread_ = true;
}

// Blocking again and without events, as the BBS or a child expects it.
void SocketLine::Deselect() {
  if (!selected_) return;
  ::WSAEventSelect(Socket(socket_), nullptr, 0);
  u_long blocking = 0;
  ::ioctlsocket(Socket(socket_), FIONBIO, &blocking);
  selected_ = false;
}

int SocketLine::WaitHandle() const { return lent_ || released_ ? -1 : WaitHandleOf(event_); }

// What the event stood for, and the event reset.
void SocketLine::TakeEvents() {
  WSANETWORKEVENTS events{};
  if (::WSAEnumNetworkEvents(Socket(socket_), event_, &events) != 0) return;
  if ((events.lNetworkEvents & FD_CLOSE) != 0) peer_closed_ = true;
  if ((events.lNetworkEvents & (FD_READ | FD_CLOSE)) != 0) unread_ = true;
}

// One read of what Winsock holds, at most a buffer; a short read took all of
// it, unless the caller's side has closed, when the line reads on to the end.
void SocketLine::Pump() {
  if (ended_ || released_ || lent_) return;
  if (watched_ && !unread_) return;
  std::array<std::uint8_t, kReadPerCall> buffer{};
  std::size_t taken = 0;
  while (taken < buffer.size()) {
    const int room = static_cast<int>(buffer.size() - taken);
    const int n = ::recv(Socket(socket_), reinterpret_cast<char*>(buffer.data()), room, 0);
    if (n == SOCKET_ERROR) {
      if (::WSAGetLastError() == WSAEWOULDBLOCK) {
        unread_ = false;
        return;
      }
      ended_ = true;  // reset, or the socket is no longer there
      return;
    }
    if (n == 0) {
      ended_ = true;
      return;
    }
    taken += static_cast<std::size_t>(n);
    traffic_.TakeWire(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
    if (traffic_.Full()) SendGathered();
    if (watched_ && n < room && !peer_closed_) {
      unread_ = false;
      return;
    }
  }
}

bool SocketLine::OnReadable() {
  watched_ = true;
  TakeEvents();
  const std::size_t before = traffic_.InputSize();
  Pump();
  // A line that is gone must end the wait for the door to see it.
  return traffic_.InputSize() != before || Gone();
}

void SocketLine::OnQuiet() {
  watched_ = true;
  unread_ = false;
}

void SocketLine::BeforeUnwatchedBlock() {
  SendGathered();
  unread_ = true;
}

void SocketLine::SendGathered() {
  if (traffic_.gathered().empty()) return;
  SendWire(traffic_.gathered());
  traffic_.ClearGathered();
}

void SocketLine::SendWire(std::span<const std::uint8_t> wire) {
  std::size_t done = 0;
  std::int64_t last_progress = NowMs();
  while (done < wire.size() && !Gone() && !lent_) {
    const std::optional<int> n = SendSome(socket_, wire.subspan(done));
    if (!n) {
      ended_ = true;
      return;
    }
    if (*n > 0) {
      done += static_cast<std::size_t>(*n);
      last_progress = NowMs();
      continue;
    }
    const std::int64_t waited = NowMs() - last_progress;
    if (waited >= stall_limit_ms_ || termination_.Requested()) {
      stalled_ = true;
      return;
    }
    // Room to send, the caller's input, a close or the termination wake this.
    std::array<HANDLE, 2> handles{event_, HandleFromWait(termination_.wait_handle())};
    const DWORD count = termination_.wait_handle() == -1 ? 1 : 2;
    if (::WaitForMultipleObjects(count, handles.data(), FALSE,
                                 static_cast<DWORD>(stall_limit_ms_ - waited)) == WAIT_OBJECT_0) {
      TakeEvents();
      if (peer_closed_) {
        ended_ = true;
        return;
      }
      // What came meanwhile is taken, so that it does not wake this again.
      Pump();
    }
  }
}

void SocketLine::Transmit(std::span<const std::uint8_t> bytes) {
  if (Gone() || bytes.empty()) return;
  traffic_.Transmit(bytes);
  if (traffic_.Full()) SendGathered();
}

bool SocketLine::DataReady() {
  if (!traffic_.HasInput()) Pump();
  return traffic_.HasInput() && !released_;
}

std::optional<std::uint8_t> SocketLine::Receive() {
  if (!DataReady()) return std::nullopt;
  return traffic_.TakeInput();
}

bool SocketLine::Carrier() {
  Pump();
  return !Gone();
}

void SocketLine::SetDtr(bool on) {
  if (released_ || on) return;
  // What the door said before hanging up still reaches the caller.
  SendGathered();
  ::shutdown(Socket(socket_), SD_BOTH);
  hung_up_ = true;
}

void SocketLine::FlushOutput() {
  if (!Gone()) SendGathered();
}

void SocketLine::Drain(std::int64_t) { FlushOutput(); }

void SocketLine::PurgeInput() {
  if (released_) return;
  // What came since the last wait is typed ahead too.
  unread_ = true;
  Pump();
  traffic_.ClearInput();
}

void SocketLine::Release() {
  if (!Gone()) SendGathered();
  released_ = true;
  traffic_.ClearInput();
  Deselect();
}

std::optional<ChildLine> SocketLine::LendToChild() {
  if (lent_ || Gone()) return std::nullopt;
  SendGathered();
  Deselect();
  lent_ = true;
  const int handle = static_cast<int>(socket_);
  return ChildLine{handle, handle};
}

void SocketLine::ReturnFromChild() {
  if (!lent_) return;
  lent_ = false;
  Select();
}

std::vector<int> SocketLine::Descriptors() const { return {static_cast<int>(socket_)}; }

}  // namespace vel::platform::win32
