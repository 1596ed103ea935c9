#pragma once
// The host's ways to the caller, chosen by the ConnectionRequest:
//   kSocket  the descriptor the BBS handed over (telnet or raw bytes);
//   kStdio   standard input and output (a terminal goes to raw mode);
//   kSerial  COMn: the device named by VELMORA_COM<n>, else /dev/ttyS<n-1>;
//   kLocal   no line;
//   kAuto    the socket when a handle is given, else the serial port.
// A caller marked utf8 gets code page 437 translated both ways.

#include <memory>
#include <string>

#include "platform/CommPort.h"
#include "platform/Environment.h"
#include "platform/StandardDescriptors.h"

namespace vel::platform::comm {

class RealConnections final : public Connections {
 public:
  // standard: descriptors 0-2 as the program found them; standard input or
  // output that was closed is no caller's line, whatever stands there now.
  explicit RealConnections(const Environment& env, StandardDescriptors standard = {})
      : env_(env), standard_(standard) {}

  // nullptr when the line cannot be used: no such descriptor, not a socket,
  // a device that cannot be opened.
  std::unique_ptr<CommPort> Open(const ConnectionRequest& request, const Termination& termination) override;
  bool HandleIsSocket(int handle) const override;

  // The device for COMn.
  std::string SerialDevice(int port) const;

 private:
  const Environment& env_;
  StandardDescriptors standard_;
};

}  // namespace vel::platform::comm
