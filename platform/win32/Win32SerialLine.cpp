#include "platform/win32/Win32SerialLine.h"

#include <windows.h>

#include <array>

#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WaitHandle.h"

namespace vel::platform::win32 {

// The port's handle, the settings found, and the overlapped state of the
// pending wait for an event and of a write.
struct SerialLine::Port {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DCB found{};
  COMMTIMEOUTS found_timeouts{};
  OVERLAPPED waiting{};
  OVERLAPPED reading{};
  OVERLAPPED writing{};
  DWORD events = 0;
  bool armed = false;

  ~Port() {
    if (handle != INVALID_HANDLE_VALUE) {
      ::CancelIo(handle);
      ::SetCommState(handle, &found);
      ::SetCommTimeouts(handle, &found_timeouts);
      ::CloseHandle(handle);
    }
    for (HANDLE event : {waiting.hEvent, reading.hEvent, writing.hEvent}) {
      if (event != nullptr) ::CloseHandle(event);
    }
  }
};

std::unique_ptr<SerialLine> SerialLine::Open(const std::string& device, std::int32_t speed, bool utf8,
                                             const Termination& termination, std::int64_t stall_limit_ms) {
  auto port = std::make_unique<Port>();
  port->handle = ::CreateFileW(Widen(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED, nullptr);
  if (port->handle == INVALID_HANDLE_VALUE) return nullptr;
  port->found.DCBlength = sizeof port->found;
  if (!::GetCommState(port->handle, &port->found) ||
      !::GetCommTimeouts(port->handle, &port->found_timeouts)) {
    return nullptr;  // no serial port
  }
  // Raw 8N1 with RTS/CTS, as a modem line wants; DTR up while the door holds it.
  DCB mode = port->found;
  mode.BaudRate = speed >= 300 ? static_cast<DWORD>(speed) : CBR_300;
  mode.ByteSize = 8;
  mode.Parity = NOPARITY;
  mode.StopBits = ONESTOPBIT;
  mode.fBinary = TRUE;
  mode.fParity = FALSE;
  mode.fOutxCtsFlow = TRUE;
  mode.fRtsControl = RTS_CONTROL_HANDSHAKE;
  mode.fOutxDsrFlow = FALSE;
  mode.fDsrSensitivity = FALSE;
  mode.fDtrControl = DTR_CONTROL_ENABLE;
  mode.fOutX = FALSE;
  mode.fInX = FALSE;
  mode.fNull = FALSE;
  mode.fAbortOnError = FALSE;
  // Reads return at once with what has come.
  COMMTIMEOUTS at_once{MAXDWORD, 0, 0, 0, 0};
  if (!::SetCommState(port->handle, &mode) || !::SetCommTimeouts(port->handle, &at_once) ||
      !::SetCommMask(port->handle, EV_RXCHAR | EV_RLSD)) {
    return nullptr;
  }
  for (OVERLAPPED* overlapped : {&port->waiting, &port->reading, &port->writing}) {
    overlapped->hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  return std::unique_ptr<SerialLine>(new SerialLine(std::move(port), utf8, termination, stall_limit_ms));
}

SerialLine::SerialLine(std::unique_ptr<Port> port, bool utf8, const Termination& termination,
                       std::int64_t stall_limit_ms)
    : port_(std::move(port)),
      termination_(termination),
      stall_limit_ms_(stall_limit_ms),
      traffic_(false, utf8) {
  Arm();
}

SerialLine::~SerialLine() { SendGathered(); }

// A received character or a change of DCD sets the wait's event.
void SerialLine::Arm() {
  if (port_->armed || Gone()) return;
  ::ResetEvent(port_->waiting.hEvent);
  if (::WaitCommEvent(port_->handle, &port_->events, &port_->waiting) ||
      ::GetLastError() == ERROR_IO_PENDING) {
    port_->armed = true;
  } else {
    ended_ = true;  // the port is gone (a USB adapter pulled)
  }
}

int SerialLine::WaitHandle() const { return Gone() ? -1 : WaitHandleOf(port_->waiting.hEvent); }

bool SerialLine::OnReadable() {
  DWORD unused = 0;
  ::GetOverlappedResult(port_->handle, &port_->waiting, &unused, FALSE);
  port_->armed = false;
  const std::size_t before = traffic_.InputSize();
  const bool carrier = Carrier();
  Arm();
  return traffic_.InputSize() != before || !carrier;
}

// Everything that has come, a buffer at a time.
void SerialLine::Pump() {
  if (Gone()) return;
  std::array<std::uint8_t, 4096> buffer{};
  for (;;) {
    ::ResetEvent(port_->reading.hEvent);
    DWORD got = 0;
    // The timeouts make the read complete at once with what has come.
    const bool done = ::ReadFile(port_->handle, buffer.data(), buffer.size(), &got, &port_->reading) ||
                      (::GetLastError() == ERROR_IO_PENDING &&
                       ::GetOverlappedResult(port_->handle, &port_->reading, &got, TRUE));
    if (!done) {
      ended_ = true;
      return;
    }
    if (got == 0) return;
    traffic_.TakeWire(std::span<const std::uint8_t>(buffer.data(), got));
    if (got < buffer.size()) return;
  }
}

void SerialLine::SendGathered() {
  const std::span<const std::uint8_t> wire = traffic_.gathered();
  std::size_t done = 0;
  while (done < wire.size() && !Gone()) {
    ::ResetEvent(port_->writing.hEvent);
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(wire.size() - done);
    if (!::WriteFile(port_->handle, wire.data() + done, want, &put, &port_->writing)) {
      if (::GetLastError() != ERROR_IO_PENDING) {
        ended_ = true;
        break;
      }
      // Flow control may hold the write: the stall limit bounds it, the
      // termination ends it.
      std::array<HANDLE, 2> handles{port_->writing.hEvent, HandleFromWait(termination_.wait_handle())};
      const DWORD count = termination_.wait_handle() == -1 ? 1 : 2;
      if (::WaitForMultipleObjects(count, handles.data(), FALSE, static_cast<DWORD>(stall_limit_ms_)) !=
          WAIT_OBJECT_0) {
        ::CancelIo(port_->handle);
        ::GetOverlappedResult(port_->handle, &port_->writing, &put, TRUE);
        stalled_ = true;
        break;
      }
      ::GetOverlappedResult(port_->handle, &port_->writing, &put, FALSE);
    }
    done += put;
  }
  traffic_.ClearGathered();
}

void SerialLine::Transmit(std::span<const std::uint8_t> bytes) {
  if (Gone() || bytes.empty()) return;
  traffic_.Transmit(bytes);
  if (traffic_.Full()) SendGathered();
}

bool SerialLine::DataReady() {
  if (!traffic_.HasInput()) Pump();
  return traffic_.HasInput() && !released_;
}

std::optional<std::uint8_t> SerialLine::Receive() {
  if (!DataReady()) return std::nullopt;
  return traffic_.TakeInput();
}

bool SerialLine::Carrier() {
  Pump();
  if (Gone()) return false;
  // A port that shows no modem lines (a virtual one) keeps the call, as on POSIX.
  DWORD status = 0;
  if (!::GetCommModemStatus(port_->handle, &status)) return true;
  return (status & MS_RLSD_ON) != 0;
}

void SerialLine::SetDtr(bool on) {
  if (released_) return;
  // What the door said before hanging up still reaches the caller.
  if (!on) SendGathered();
  ::EscapeCommFunction(port_->handle, on ? SETDTR : CLRDTR);
}

void SerialLine::FlushOutput() {
  if (Gone()) return;
  SendGathered();
}

void SerialLine::Drain(std::int64_t max_ms) {
  if (Gone()) return;
  SendGathered();
  if (termination_.Requested()) return;
  const HANDLE end = HandleFromWait(termination_.wait_handle());
  if (termination_.wait_handle() == -1) {
    ::Sleep(static_cast<DWORD>(max_ms));
  } else {
    ::WaitForSingleObject(end, static_cast<DWORD>(max_ms));
  }
}

void SerialLine::PurgeInput() {
  if (released_) return;
  ::PurgeComm(port_->handle, PURGE_RXCLEAR);
  Pump();
  traffic_.ClearInput();
}

void SerialLine::Release() {
  if (!Gone()) SendGathered();
  released_ = true;
  traffic_.ClearInput();
  ::SetCommState(port_->handle, &port_->found);
}

std::vector<int> SerialLine::Descriptors() const { return {WaitHandleOf(port_->handle)}; }

}  // namespace vel::platform::win32
