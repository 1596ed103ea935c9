/*
 * Turns a connection request into a line. Open settles the kind first, then checks a descriptor or
 * opens a device, and fills the options for a StreamLine; a local request leaves early with a
 * LocalLine. Socket and serial descriptors are handed over as owned by the line. A refusal is a
 * null pointer without a reason.
 */
#include "platform/comm/RealConnections.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/comm/StreamLine.h"

namespace vel::platform::comm {
namespace {

// F_GETFD fails on a closed descriptor and changes nothing on an open one.
bool IsOpenDescriptor(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

bool IsSocket(int fd) {
  struct stat st {};
  return IsOpenDescriptor(fd) && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

bool RealConnections::HandleIsSocket(int handle) const { return IsSocket(handle); }

std::string RealConnections::SerialDevice(int port) const {
  // An empty variable counts as unset. COM numbers start at 1 and the devices at 0, so COM1 falls
  // back to /dev/ttyS0.
  if (auto device = env_.Get("VELMORA_COM" + std::to_string(port)); device && !device->empty())
    return *device;
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::unique_ptr<CommPort> RealConnections::Open(const ConnectionRequest& request,
                                                const Termination& termination) {
  using Kind = ConnectionRequest::Kind;
  Kind kind = request.kind;
  // Handle 0 counts as given; only a negative one selects the serial port.
  if (kind == Kind::kAuto) kind = request.socket_handle >= 0 ? Kind::kSocket : Kind::kSerial;

  LineOptions options;
  options.utf8 = request.utf8;
  switch (kind) {
    case Kind::kLocal:
      return std::make_unique<LocalLine>();
    case Kind::kSocket:
      // A handle from a drop file or the command line is only trusted when
      // it really is a socket of this process.
      if (!IsSocket(request.socket_handle)) return nullptr;
      options.kind = LineKind::kSocket;
      options.in_fd = options.out_fd = request.socket_handle;
      options.owns_fds = true;
      options.telnet = request.telnet;
      break;
    case Kind::kStdio:
      // A descriptor that was closed at the start may hold /dev/null by now, which the open test
      // below would accept.
      if (standard_.input_closed || standard_.output_closed) return nullptr;
      if (!IsOpenDescriptor(STDIN_FILENO) || !IsOpenDescriptor(STDOUT_FILENO)) return nullptr;
      options.kind = LineKind::kStdio;
      options.in_fd = STDIN_FILENO;
      options.out_fd = STDOUT_FILENO;
      break;
    case Kind::kSerial: {
      if (request.port < 1) return nullptr;
      const std::string device = SerialDevice(request.port);
      // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the device from
      // becoming the controlling terminal.
      const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return nullptr;
      // Turns away a plain file or other non-terminal; no line owns fd yet, so it is closed here.
      if (!isatty(fd)) {
        close(fd);
        return nullptr;
      }
      options.kind = LineKind::kSerial;
      options.in_fd = options.out_fd = fd;
      options.owns_fds = true;
      options.speed = request.speed;
      break;
    }
    case Kind::kAuto:
      return nullptr;
  }
  return std::make_unique<StreamLine>(options, termination);
}

}  // namespace vel::platform::comm
