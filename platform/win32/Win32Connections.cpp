// RealConnections on Windows: the socket a DOOR32.SYS door is handed
// (comm type 2, or /H:n), a COM port (\\.\COMn, or VELMORA_COM<n>), or no
// line. Standard input and output are no caller's line here.

#include <windows.h>

#include "platform/comm/RealConnections.h"
#include "platform/comm/StreamLine.h"
#include "platform/win32/Win32SerialLine.h"
#include "platform/win32/Win32SocketLine.h"

namespace vel::platform::comm {

bool RealConnections::HandleIsSocket(int handle) const {
  const win32::WinsockUse winsock;
  return handle >= 0 && winsock.ready() && win32::IsSocketHandle(static_cast<std::uintptr_t>(handle));
}

std::string RealConnections::SerialDevice(int port) const {
  if (auto device = env_.Get("VELMORA_COM" + std::to_string(port)); device && !device->empty())
    return *device;
  return "\\\\.\\COM" + std::to_string(port);
}

std::unique_ptr<CommPort> RealConnections::Open(const ConnectionRequest& request,
                                                const Termination& termination) {
  using Kind = ConnectionRequest::Kind;
  Kind kind = request.kind;
  if (kind == Kind::kAuto) kind = request.socket_handle >= 0 ? Kind::kSocket : Kind::kSerial;
  switch (kind) {
    case Kind::kLocal:
      return std::make_unique<LocalLine>();
    case Kind::kSocket:
      // A handle from a drop file or the command line is only trusted when
      // it really is a socket of this process.
      if (!HandleIsSocket(request.socket_handle)) return nullptr;
      return std::make_unique<win32::SocketLine>(static_cast<std::uintptr_t>(request.socket_handle),
                                                 request.telnet, request.utf8, termination);
    case Kind::kSerial:
      if (request.port < 1) return nullptr;
      return win32::SerialLine::Open(SerialDevice(request.port), request.speed, request.utf8, termination);
    case Kind::kStdio:
    case Kind::kAuto:
      break;
  }
  return nullptr;
}

}  // namespace vel::platform::comm
