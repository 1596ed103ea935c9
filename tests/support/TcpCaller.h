#pragma once
// A caller at the other end of a TCP connection, for process tests of the
// built door behind velmora-door-host: connects (retrying while the host
// starts), reads until a text has come, sends, hangs up.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel::platform::testing {

// A loopback port nobody listens on now.
int FreeLoopbackPort();
// As many such ports, all different: each is held until all are chosen, as
// the system may hand a port just let go straight out again.
std::vector<int> FreeLoopbackPorts(int count);

// What a caller received with the telnet commands (IAC ...) taken out.
std::string WithoutTelnet(std::string_view received);
// The same with colour and cursor codes taken out too: the text in the order
// it was sent, for finding a prompt (not the screen: windows drawn in turns
// interleave there).
std::string PlainCallerText(std::string_view received);

class TcpCaller {
 public:
  explicit TcpCaller(int wait_ms = 20'000) : wait_ms_(wait_ms) {}
  ~TcpCaller() { Hang(); }
  TcpCaller(const TcpCaller&) = delete;
  TcpCaller& operator=(const TcpCaller&) = delete;

  bool Connect(int port);
  // Reads until `text` has arrived (true) or the line closes or stays quiet
  // for the wait.
  bool ReadUntil(const std::string& text);
  // The same for the plain text (PlainCallerText) of what has arrived: a
  // prompt however the door coloured it.
  bool ReadUntilPlain(const std::string& text);
  // The same for a condition on everything that has arrived (the caller's
  // screen drawn from it, say).
  bool ReadUntilReceived(const std::function<bool(const std::string& received)>& arrived);
  // Takes what has arrived within ms, without expecting anything.
  void ReadFor(int ms);
  // Takes what arrives within ms and returns once some has (true), or at the
  // end of the time or of the line (false): for a test that looks at it
  // between other things it waits on.
  bool ReadSome(int ms);
  void Send(const std::string& text);
  void Hang();
  const std::string& received() const { return received_; }
  // The bytes received with the telnet commands (IAC ...) taken out.
  std::string ReceivedText() const;

 private:
  template <typename Arrived>
  bool ReadUntilArrived(Arrived arrived);

  int wait_ms_;
  int fd_ = -1;
  std::string received_;
};

}  // namespace vel::platform::testing
