// The caller's line over real descriptors: a socket pair or a pipe plays the
// BBS's connection.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/Environment.h"
#include "platform/comm/RealConnections.h"
#include "platform/comm/StreamLine.h"
#include "platform/testing/SettableTermination.h"
#include "tests/support/LoopbackTcp.h"

namespace vel::platform::comm {
namespace {

using testing::LoopbackTcp;

class SocketPair {
 public:
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
  ~SocketPair() {
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  // The door's end; the line takes it over.
  int TakeDoorEnd() { return std::exchange(fds_[0], -1); }
  void CallerSends(const std::string& bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string CallerReads() {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = recv(fds_[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
      got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }
  bool CallerSeesEnd() {
    char b;
    return recv(fds_[1], &b, 1, MSG_DONTWAIT) == 0;
  }
  void CallerHangsUp() { close(std::exchange(fds_[1], -1)); }
  int caller_end() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
};

// The span only borrows the string. A temporary argument lives until the end of the full
// statement, so passing the result straight into a call works, but storing it would leave it
// dangling.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The loop tests the optional, not the byte in it, so a received zero byte does not end it.
std::string ReceiveAll(CommPort& line) {
  std::string got;
  while (auto b = line.Receive()) got += static_cast<char>(*b);
  return got;
}

// Both directions use one descriptor, and the line owns it, so a test using these defaults must
// not close the door's end itself.
LineOptions SocketOptions(int fd, bool telnet, bool utf8 = false) {
  LineOptions options;
  options.kind = LineKind::kSocket;
  options.in_fd = options.out_fd = fd;
  options.owns_fds = true;
  options.telnet = telnet;
  options.utf8 = utf8;
  return options;
}

TEST(StreamLine, TelnetSocketRoundTripsIac) {
  SocketPair pair;
  StreamLine line(SocketOptions(pair.TakeDoorEnd(), true), kNoTermination);
  pair.CallerSends(
      "\xff\xfd\x01"
      "a\xff\xff"
      "b\r\n");
  EXPECT_TRUE(line.DataReady());
  EXPECT_EQ(ReceiveAll(line),
            "a\xff"
            "b\r");
  line.BeforeBlocking();
  EXPECT_EQ(pair.CallerReads(), "\xff\xfb\x01");  // WILL ECHO, the answer to DO ECHO
  line.Transmit(
      Bytes("\xff"
            "x"));
  line.BeforeBlocking();
  EXPECT_EQ(pair.CallerReads(),
            "\xff\xff"
            "x");
  EXPECT_TRUE(line.Carrier());
}

TEST(StreamLine, RawSocketPassesEveryByte) {
  SocketPair pair;
  StreamLine line(SocketOptions(pair.TakeDoorEnd(), false), kNoTermination);
  pair.CallerSends("\xff\xfd\x01\r\n");
  EXPECT_EQ(ReceiveAll(line), "\xff\xfd\x01\r\n");
  line.Transmit(Bytes("\xff"));
  line.BeforeBlocking();
  EXPECT_EQ(pair.CallerReads(), "\xff");
}

TEST(StreamLine, Utf8CallerOverTelnet) {
  SocketPair pair;
  StreamLine line(SocketOptions(pair.TakeDoorEnd(), true, true), kNoTermination);
  line.Transmit(Bytes("\xc9\xcd\xbb"));
  line.BeforeBlocking();
  EXPECT_EQ(pair.CallerReads(), "\u2554\u2550\u2557");
  pair.CallerSends("\u00e9\u20ac");
  EXPECT_EQ(ReceiveAll(line), "\x82?");
}

TEST(StreamLine, HangUpIsALostCarrierAndNothingBlocks) {
  SocketPair pair;
  StreamLine line(SocketOptions(pair.TakeDoorEnd(), true), kNoTermination);
  pair.CallerSends("bye");
  pair.CallerHangsUp();
  EXPECT_FALSE(line.Carrier());
  line.Transmit(Bytes(std::string(100000, 'x')));
  line.FlushOutput();
  EXPECT_FALSE(line.Carrier());
}

TEST(StreamLine, ACallerWhoTakesNothingCountsAsGone) {
  SocketPair pair;
  LineOptions options = SocketOptions(pair.TakeDoorEnd(), false);
  options.stall_limit_ms = 0;
  StreamLine line(options, kNoTermination);
  // Far more than the socket buffers hold, and nobody reads.
  line.Transmit(Bytes(std::string(16 << 20, 'x')));
  EXPECT_FALSE(line.Carrier());
  line.Transmit(Bytes("more"));
  line.FlushOutput();
}

TEST(StreamLine, DroppingDtrHangsUpTheSocket) {
  SocketPair pair;
  StreamLine line(SocketOptions(pair.TakeDoorEnd(), true), kNoTermination);
  line.SetDtr(false);
  EXPECT_FALSE(line.Carrier());
  EXPECT_TRUE(pair.CallerSeesEnd());
}

TEST(StreamLine, PurgeDropsWhatWaits) {
  SocketPair pair;
  StreamLine line(SocketOptions(pair.TakeDoorEnd(), false), kNoTermination);
  pair.CallerSends("typed ahead");
  line.PurgeInput();
  EXPECT_FALSE(line.DataReady());
  pair.CallerSends("x");
  EXPECT_EQ(ReceiveAll(line), "x");
}

TEST(StreamLine, StandardInputAtItsEndIsALostCarrierAndFlagsComeBack) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const int flags_before = fcntl(out[1], F_GETFL);
  {
    LineOptions options;
    options.kind = LineKind::kStdio;
    options.in_fd = in[0];
    options.out_fd = out[1];
    StreamLine line(options, kNoTermination);
    EXPECT_NE(fcntl(out[1], F_GETFL) & O_NONBLOCK, 0);
    ASSERT_EQ(write(in[1], "k", 1), 1);
    EXPECT_EQ(ReceiveAll(line), "k");
    EXPECT_TRUE(line.Carrier());
    line.Transmit(Bytes("out"));
    line.BeforeBlocking();
    char got[8] = {};
    EXPECT_EQ(read(out[0], got, sizeof got), 3);
    close(in[1]);
    EXPECT_FALSE(line.Carrier());
  }
  EXPECT_EQ(fcntl(out[1], F_GETFL), flags_before);
  close(in[0]);
  close(out[0]);
  close(out[1]);
}

TEST(StreamLine, InputBeyondTheLimitIsDropped) {
  SocketPair pair;
  StreamLine line(SocketOptions(pair.TakeDoorEnd(), false), kNoTermination);
  const std::string flood(StreamLine::kInputLimit + 1000, 'f');
  for (std::size_t at = 0; at < flood.size(); at += 8192) pair.CallerSends(flood.substr(at, 8192));
  // The watchdog looks at the line on every pass while the door reads nothing.
  for (std::size_t taken = 0; taken < flood.size(); taken += StreamLine::kReadPerCall) line.Carrier();
  EXPECT_EQ(ReceiveAll(line).size(), StreamLine::kInputLimit);
}

// A telnet caller's echo goes out at once, not after the caller's delayed
// acknowledgement of the previous write; the BBS gets its socket back as it
// handed it over.
TEST(StreamLine, TcpSendsSmallWritesAtOnceWhileItHoldsTheSocket) {
  const LoopbackTcp tcp;
  ASSERT_GE(tcp.door, 0);
  const int caller = tcp.caller, door = tcp.door;
  const auto no_delay = [door] {
    int value = -1;
    socklen_t size = sizeof value;
    getsockopt(door, IPPROTO_TCP, TCP_NODELAY, &value, &size);
    return value != 0;
  };
  ASSERT_FALSE(no_delay());
  LineOptions options = SocketOptions(door, true);
  options.owns_fds = false;
  {
    StreamLine line(options, kNoTermination);
    EXPECT_TRUE(no_delay());
    line.Release();
    EXPECT_FALSE(no_delay());
  }
  close(door);
  close(caller);
}

TEST(StreamLine, OutputIsGatheredUntilTheDoorBlocksOrABufferFills) {
  SocketPair pair;
  StreamLine line(SocketOptions(pair.TakeDoorEnd(), true), kNoTermination);
  std::string screen;
  for (int i = 0; i < 200; ++i) {
    const std::string piece = "\033[1;33m" + std::to_string(i) + "\xff ";
    line.Transmit(Bytes(piece));
    screen += piece;
  }
  EXPECT_EQ(pair.CallerReads(), "") << "nothing leaves while the door goes on writing";
  line.BeforeBlocking();
  std::string expected = screen;
  for (std::size_t at = expected.find('\xff'); at != std::string::npos; at = expected.find('\xff', at + 2)) {
    expected.insert(at, 1, '\xff');
  }
  EXPECT_EQ(pair.CallerReads(), expected) << "in order, telnet-escaped, once the door waits";

  line.Transmit(Bytes(std::string(StreamLine::kGatherLimit, 'x')));
  EXPECT_EQ(pair.CallerReads().size(), StreamLine::kGatherLimit) << "a full buffer leaves at once";

  line.Transmit(Bytes("Goodbye!"));
  line.SetDtr(false);
  EXPECT_EQ(pair.CallerReads(), "Goodbye!") << "what was said before the hang-up still arrives";
  EXPECT_TRUE(pair.CallerSeesEnd());
}

TEST(StreamLine, OneReadTakesABoundedShareOfAFlood) {
  SocketPair pair;
  const int door = pair.TakeDoorEnd();
  StreamLine line(SocketOptions(door, true), kNoTermination);
  const std::string flood(64 * 1024, 'f');
  pair.CallerSends(flood);
  auto unread = [door] {
    int queued = 0;
    ioctl(door, FIONREAD, &queued);
    return static_cast<std::size_t>(queued);
  };
  ASSERT_TRUE(line.DataReady());
  EXPECT_EQ(unread(), flood.size() - StreamLine::kReadPerCall);
  EXPECT_TRUE(line.Carrier());
  EXPECT_EQ(unread(), flood.size() - 2 * StreamLine::kReadPerCall);
  EXPECT_EQ(ReceiveAll(line), flood) << "taken piece by piece, nothing lost";
}

std::size_t Unread(int fd) {
  int queued = 0;
  ioctl(fd, FIONREAD, &queued);
  return static_cast<std::size_t>(queued);
}

// Once a wait watches the line, a readiness costs one read, and the looks
// in between (data ready, carrier, receive) take nothing from the socket:
// what arrives meanwhile waits in it for the next readiness.
TEST(StreamLine, AWatchedLineReadsOncePerReadiness) {
  SocketPair pair;
  const int door = pair.TakeDoorEnd();
  StreamLine line(SocketOptions(door, false), kNoTermination);

  pair.CallerSends("a");
  EXPECT_TRUE(line.OnReadable());
  pair.CallerSends("bc");
  EXPECT_TRUE(line.Carrier());
  EXPECT_EQ(ReceiveAll(line), "a");
  EXPECT_FALSE(line.DataReady());
  EXPECT_EQ(Unread(door), 2u) << "no look read again";
  EXPECT_TRUE(line.OnReadable());
  EXPECT_EQ(ReceiveAll(line), "bc");

  // A read that fills its buffer may have left more: the next look reads on.
  pair.CallerSends(std::string(StreamLine::kReadPerCall + 10, 'f'));
  EXPECT_TRUE(line.OnReadable());
  EXPECT_EQ(Unread(door), 10u);
  EXPECT_TRUE(line.Carrier());
  EXPECT_EQ(Unread(door), 0u);
  EXPECT_EQ(ReceiveAll(line).size(), StreamLine::kReadPerCall + 10);

  // A readiness that finds nothing (another reader was first) is no input.
  EXPECT_FALSE(line.OnReadable());

  pair.CallerHangsUp();
  EXPECT_TRUE(line.OnReadable()) << "the hang-up ends the wait";
  EXPECT_FALSE(line.Carrier());
}

// A wait that finds the line quiet leaves it unread until the next wait
// reports it; a sleep or a child program watches nothing, so the first look
// after it reads, and a caller who hung up meanwhile is seen.
TEST(StreamLine, AfterABlockThatWatchedNothingTheNextLookReads) {
  SocketPair pair;
  const int door = pair.TakeDoorEnd();
  StreamLine line(SocketOptions(door, false), kNoTermination);
  line.OnQuiet();  // a wait found nothing there
  pair.CallerSends("y");
  EXPECT_FALSE(line.DataReady()) << "no wait has reported it";
  line.BeforeUnwatchedBlock();
  EXPECT_EQ(ReceiveAll(line), "y");
  pair.CallerHangsUp();
  line.BeforeUnwatchedBlock();
  EXPECT_FALSE(line.Carrier());
}

// Telnet negotiation alone is answered and gives the door nothing: the wait
// goes on.
TEST(StreamLine, NegotiationAloneKeepsTheWaitGoing) {
  SocketPair pair;
  StreamLine line(SocketOptions(pair.TakeDoorEnd(), true), kNoTermination);
  pair.CallerSends("\xff\xfd\x01");
  EXPECT_FALSE(line.OnReadable());
  EXPECT_FALSE(line.DataReady());
  line.BeforeBlocking();
  EXPECT_EQ(pair.CallerReads(), "\xff\xfb\x01");
  pair.CallerSends("k");
  EXPECT_TRUE(line.OnReadable());
  EXPECT_EQ(ReceiveAll(line), "k");
}

// A TCP caller that hung up while the door still had its screen to send:
// its side takes nothing more, and the door must not sit out the flush limit
// (nor the stall limit) waiting for it.
TEST(StreamLine, ACallerWhoHungUpEndsTheFlushAtOnce) {
  const LoopbackTcp tcp(4096);
  ASSERT_GE(tcp.door, 0);
  const int caller = tcp.caller, door = tcp.door;
  // The caller's side is done sending and reads nothing more.
  shutdown(caller, SHUT_WR);
  const auto start = std::chrono::steady_clock::now();
  {
    StreamLine line(SocketOptions(door, true), kNoTermination);
    line.Transmit(Bytes(std::string(4 << 20, 'x')));
    line.FlushOutput();
    line.Drain(500);
    EXPECT_FALSE(line.Carrier());
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  // Far below the 5 s flush limit and the 10 s stall limit.
  EXPECT_LT(waited, std::chrono::seconds(2));
  close(caller);
}

// A caller who takes nothing would hold the door for the stall limit (a
// minute here); asked to end, the door gives up the screen at once and the
// line reads as a lost carrier.
TEST(StreamLine, ATerminationRequestEndsAWaitForACallerWhoTakesNothing) {
  for (const bool while_waiting : {false, true}) {
    SCOPED_TRACE(while_waiting ? "asked while the line waits" : "asked before");
    SocketPair pair;
    const int caller = pair.caller_end();
    LineOptions options = SocketOptions(pair.TakeDoorEnd(), false);
    options.stall_limit_ms = 60'000;
    testing::SettableTermination termination;
    if (!while_waiting) termination.Request();
    std::thread bbs([&] {
      if (!while_waiting) return;
      // Once the screen starts to arrive, the door is sending it.
      pollfd arriving{caller, POLLIN, 0};
      EXPECT_EQ(poll(&arriving, 1, 20'000), 1);
      termination.Request();
    });
    const auto start = std::chrono::steady_clock::now();
    {
      StreamLine line(options, termination);
      line.Transmit(Bytes(std::string(4 << 20, 'x')));
      line.FlushOutput();
      EXPECT_FALSE(line.Carrier());
    }
    bbs.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
}

TEST(StreamLine, DrainLastsUntilAPipesReaderHasTakenEverythingOrItsLimit) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  LineOptions options;
  options.kind = LineKind::kStdio;
  options.in_fd = in[0];
  options.out_fd = out[1];
  {
    StreamLine line(options, kNoTermination);
    line.Transmit(Bytes("unread"));
    const auto start = std::chrono::steady_clock::now();
    line.Drain(50);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50))
        << "nobody read, so the drain used its whole limit";

    char got[16] = {};
    EXPECT_EQ(read(out[0], got, sizeof got), 6);
    line.Transmit(Bytes("read"));
    std::thread reader([&] { EXPECT_EQ(read(out[0], got, sizeof got), 4); });
    // Would take a minute if the drain did not end when the reader has it all.
    line.Drain(60'000);
    reader.join();
  }
  for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
}

TEST(RealConnections, RefusesWhatIsNoLine) {
  MapEnvironment env;
  env.Set("VELMORA_COM2", "/dev/null");
  RealConnections connections(env);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  struct Case {
    const char* name;
    ConnectionRequest::Kind kind;
    int handle;
    int port;
  };
  const Case cases[] = {
      {"a pipe is no socket", ConnectionRequest::Kind::kSocket, p[0], 1},
      {"a closed descriptor", ConnectionRequest::Kind::kSocket, 999, 1},
      {"no handle", ConnectionRequest::Kind::kSocket, -1, 1},
      {"a device that is no terminal", ConnectionRequest::Kind::kSerial, -1, 2},
      {"auto without a handle is the serial port", ConnectionRequest::Kind::kAuto, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectionRequest request;
    request.kind = c.kind;
    request.socket_handle = c.handle;
    request.port = c.port;
    request.speed = 9600;
    EXPECT_EQ(connections.Open(request, kNoTermination), nullptr);
  }
  close(p[0]);
  close(p[1]);
}

TEST(RealConnections, SerialDevices) {
  MapEnvironment env;
  env.Set("VELMORA_COM3", "/dev/ttyUSB0");
  RealConnections connections(env);
  // Port n defaults to ttyS(n-1), so 12 gives ttyS11, unless the environment names a device for
  // that port.
  EXPECT_EQ(connections.SerialDevice(1), "/dev/ttyS0");
  EXPECT_EQ(connections.SerialDevice(12), "/dev/ttyS11");
  EXPECT_EQ(connections.SerialDevice(3), "/dev/ttyUSB0");
}

TEST(RealConnections, OpensAHandedOverSocket) {
  MapEnvironment env;
  RealConnections connections(env);
  SocketPair pair;
  ConnectionRequest request;
  request.kind = ConnectionRequest::Kind::kAuto;
  request.socket_handle = pair.TakeDoorEnd();
  auto line = connections.Open(request, kNoTermination);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->WaitHandle(), request.socket_handle);
  pair.CallerSends("\xff\xff");
  EXPECT_EQ(ReceiveAll(*line), "\xff");
}

}  // namespace
}  // namespace vel::platform::comm
