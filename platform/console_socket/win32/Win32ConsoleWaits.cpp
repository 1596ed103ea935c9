// The transport's plain waits, reads and writes on Windows, over handles a
// wait can watch (Win32WaitHandle.h): readiness to read is a handle
// signalled; a handle cannot say it would take a write, so out is never
// reported (a ConsoleLink asks its pipe itself).

#include <windows.h>

#include "platform/console_socket/ConsoleSocket.h"
#include "platform/win32/Win32WaitHandle.h"

namespace vel::platform::console_socket {

using platform::win32::HandleFromWait;

std::vector<Readiness> WaitOn(std::span<const Watched> watched, int timeout_ms) {
  std::vector<HANDLE> handles;
  for (const Watched& w : watched) {
    if (w.in && w.fd != -1 && handles.size() < MAXIMUM_WAIT_OBJECTS) handles.push_back(HandleFromWait(w.fd));
  }
  std::vector<Readiness> ready(watched.size());
  const DWORD timeout = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
  if (handles.empty()) {
    ::Sleep(timeout);
    return ready;
  }
  const DWORD result =
      ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeout);
  if (result == WAIT_TIMEOUT || result == WAIT_FAILED) return ready;
  // The wait names the first signalled handle only: each is looked at.
  for (std::size_t i = 0; i < watched.size(); ++i) {
    ready[i].in = watched[i].in && watched[i].fd != -1 &&
                  ::WaitForSingleObject(HandleFromWait(watched[i].fd), 0) == WAIT_OBJECT_0;
  }
  return ready;
}

// No signal interrupts a call on Windows: there is nothing to retry, here or below.
std::optional<long> ReadNow(int fd, std::span<std::uint8_t> into, const Termination&) {
  const HANDLE handle = HandleFromWait(fd);
  DWORD waiting = 0;
  // A pipe says what waits; any other handle is read because a wait found it ready.
  if (::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) && waiting == 0) return std::nullopt;
  DWORD got = 0;
  if (!::ReadFile(handle, into.data(), static_cast<DWORD>(into.size()), &got, nullptr)) return 0;
  return static_cast<long>(got);
}

std::optional<long> WriteNow(int fd, std::span<const std::uint8_t> bytes, const Termination&) {
  DWORD put = 0;
  if (!::WriteFile(HandleFromWait(fd), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr))
    return 0;
  return static_cast<long>(put);
}

}  // namespace vel::platform::console_socket
