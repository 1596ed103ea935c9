#include "platform/comm/StreamLine.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

#include "platform/Signals.h"

namespace vel::platform::comm {
namespace {

bool IsSocket(int fd) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The standard speed at or below the caller's (300 at the least).
speed_t SerialSpeed(std::int32_t bps) {
  static constexpr std::array<std::pair<std::int32_t, speed_t>, 14> kSpeeds = {{{460800, B460800},
                                                                                {230400, B230400},
                                                                                {115200, B115200},
                                                                                {57600, B57600},
                                                                                {38400, B38400},
                                                                                {19200, B19200},
                                                                                {9600, B9600},
                                                                                {4800, B4800},
                                                                                {2400, B2400},
                                                                                {1800, B1800},
                                                                                {1200, B1200},
                                                                                {600, B600},
                                                                                {300, B300},
                                                                                {0, B300}}};
  for (const auto& [rate, code] : kSpeeds) {
    if (bps >= rate) return code;
  }
  return B300;
}

}  // namespace

// File status flags and terminal modes as found, put back at the end.
class StreamLine::SavedModes {
 public:
  void SaveFlags(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return;
    flags_.push_back({fd, flags});
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
  // A caller's keystroke is echoed as a few small writes (a colour, then the
  // character); with Nagle's algorithm each one after the first would wait
  // for the caller's delayed acknowledgement, tens of milliseconds a key.
  void SendAtOnce(int fd) {
    int delay_off = 0;
    socklen_t size = sizeof delay_off;
    if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &delay_off, &size) != 0) return;  // not TCP
    if (delay_off != 0) return;
    const int on = 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0) nagle_.push_back(fd);
  }
  bool SaveTerminal(int fd) {
    termios mode{};
    if (tcgetattr(fd, &mode) != 0) return false;
    terminals_.push_back({fd, mode});
    return true;
  }
  void Restore() {
    for (const auto& [fd, mode] : terminals_) tcsetattr(fd, TCSANOW, &mode);
    for (const auto& [fd, flags] : flags_) fcntl(fd, F_SETFL, flags);
    const int off = 0;
    for (int fd : nagle_) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &off, sizeof off);
    terminals_.clear();
    flags_.clear();
    nagle_.clear();
  }

 private:
  std::vector<std::pair<int, int>> flags_;
  std::vector<std::pair<int, termios>> terminals_;
  std::vector<int> nagle_;  // sockets that had Nagle's algorithm on
};

StreamLine::StreamLine(const LineOptions& options)
    : options_(options), saved_(std::make_unique<SavedModes>()) {
  in_is_socket_ = IsSocket(options_.in_fd);
  out_is_socket_ = IsSocket(options_.out_fd);
  TakeModes();
  if (options_.telnet) telnet_ = std::make_unique<TelnetCodec>();
  if (options_.utf8) utf8_ = std::make_unique<Utf8Codec>();
}

void StreamLine::TakeModes() {
  // Sockets are read and written with per-call flags, so the BBS's open
  // file description is left alone; other descriptors go non-blocking.
  if (!in_is_socket_) saved_->SaveFlags(options_.in_fd);
  if (!out_is_socket_ && options_.out_fd != options_.in_fd) saved_->SaveFlags(options_.out_fd);
  if (out_is_socket_) saved_->SendAtOnce(options_.out_fd);
  if (options_.kind == LineKind::kStdio && options_.stdin_raw && isatty(options_.in_fd) &&
      saved_->SaveTerminal(options_.in_fd)) {
    termios raw{};
    tcgetattr(options_.in_fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(options_.in_fd, TCSANOW, &raw);
  }
  if (options_.kind == LineKind::kSerial && saved_->SaveTerminal(options_.in_fd)) SetSerialMode();
}

std::optional<ChildLine> StreamLine::LendToChild() {
  if (lent_ || Gone()) return std::nullopt;
  FlushOutput();
  RestoreModes();
  lent_ = true;
  return ChildLine{options_.in_fd, options_.out_fd};
}

void StreamLine::ReturnFromChild() {
  if (!lent_) return;
  lent_ = false;
  TakeModes();
}

std::vector<int> StreamLine::Descriptors() const {
  if (options_.out_fd == options_.in_fd) return {options_.in_fd};
  return {options_.in_fd, options_.out_fd};
}

// Raw 8N1 at the caller's speed with RTS/CTS, as a modem line wants. The
// carrier is read from DCD; the line is not hung up when the door closes it,
// since the call goes back to the BBS.
void StreamLine::SetSerialMode() {
  termios mode{};
  tcgetattr(options_.in_fd, &mode);
  cfmakeraw(&mode);
  mode.c_cflag |= CREAD | CRTSCTS;
  mode.c_cflag &= ~(HUPCL | CLOCAL);
  const speed_t speed = SerialSpeed(options_.speed);
  cfsetispeed(&mode, speed);
  cfsetospeed(&mode, speed);
  tcsetattr(options_.in_fd, TCSANOW, &mode);
}

StreamLine::~StreamLine() {
  RestoreModes();
  if (options_.owns_fds) {
    close(options_.in_fd);
    if (options_.out_fd != options_.in_fd) close(options_.out_fd);
  }
}

void StreamLine::RestoreModes() { saved_->Restore(); }

bool StreamLine::Gone() const { return ended_ || stalled_ || hung_up_ || released_; }

void StreamLine::TakeWire(std::span<const std::uint8_t> wire) {
  std::string data;
  if (telnet_) {
    std::string reply;
    telnet_->Decode(wire, data, reply);
    if (!reply.empty()) {
      SendWire(
          std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()));
    }
  } else {
    data.assign(reinterpret_cast<const char*>(wire.data()), wire.size());
  }
  if (utf8_) {
    std::string cp437;
    utf8_->Decode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
        cp437);
    data = std::move(cp437);
  }
  for (char c : data) {
    if (input_.size() >= kInputLimit) break;
    input_.push_back(static_cast<std::uint8_t>(c));
  }
}

// Drains everything the kernel holds, so that the wait handle only becomes
// readable again for new input.
void StreamLine::Pump() {
  if (ended_ || released_) return;
  std::array<std::uint8_t, 4096> buffer{};
  while (true) {
    const ssize_t n = in_is_socket_ ? recv(options_.in_fd, buffer.data(), buffer.size(), MSG_DONTWAIT)
                                    : read(options_.in_fd, buffer.data(), buffer.size());
    if (n > 0) {
      TakeWire(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // 0 is the end of input; EIO is a terminal or serial line that hung up.
    ended_ = true;
    return;
  }
}

void StreamLine::SendWire(std::span<const std::uint8_t> wire) {
  std::size_t done = 0;
  std::int64_t last_progress = NowMs();
  while (done < wire.size() && !Gone()) {
    const std::uint8_t* at = wire.data() + done;
    const std::size_t left = wire.size() - done;
    const ssize_t n = out_is_socket_ ? send(options_.out_fd, at, left, MSG_DONTWAIT | MSG_NOSIGNAL)
                                     : write(options_.out_fd, at, left);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      last_progress = NowMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      ended_ = true;
      return;
    }
    const std::int64_t waited = NowMs() - last_progress;
    if (waited >= options_.stall_limit_ms || TerminationRequested()) {
      stalled_ = true;
      return;
    }
    std::array<pollfd, 2> fds{pollfd{options_.out_fd, POLLOUT, 0},
                              pollfd{TerminationWaitHandle(), POLLIN, 0}};
    poll(fds.data(), fds[1].fd >= 0 ? 2 : 1, static_cast<int>(options_.stall_limit_ms - waited));
  }
}

void StreamLine::Transmit(std::span<const std::uint8_t> bytes) {
  if (Gone() || bytes.empty()) return;
  std::string converted;
  if (utf8_) {
    utf8_->Encode(bytes, converted);
    bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(converted.data()),
                                          converted.size());
  }
  if (telnet_) {
    std::string wire;
    telnet_->Encode(bytes, wire);
    SendWire(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(wire.data()), wire.size()));
  } else {
    SendWire(bytes);
  }
}

bool StreamLine::DataReady() {
  if (input_.empty()) Pump();
  return !input_.empty() && !released_;
}

std::optional<std::uint8_t> StreamLine::Receive() {
  if (!DataReady()) return std::nullopt;
  const std::uint8_t b = input_.front();
  input_.pop_front();
  return b;
}

bool StreamLine::Carrier() {
  Pump();
  if (Gone()) return false;
  if (options_.kind == LineKind::kSerial) {
    int lines = 0;
    if (ioctl(options_.in_fd, TIOCMGET, &lines) == 0) return (lines & TIOCM_CAR) != 0;
  }
  return true;
}

void StreamLine::SetDtr(bool on) {
  if (released_) return;
  switch (options_.kind) {
    case LineKind::kSerial: {
      int dtr = TIOCM_DTR;
      ioctl(options_.in_fd, on ? TIOCMBIS : TIOCMBIC, &dtr);
      break;
    }
    case LineKind::kSocket:
      if (!on) {
        shutdown(options_.in_fd, SHUT_RDWR);
        hung_up_ = true;
      }
      break;
    case LineKind::kStdio:
      // Nothing to drop on a pipe; the door stops using the line.
      if (!on) hung_up_ = true;
      break;
  }
}

std::size_t StreamLine::OutputQueued() const {
  int queued = 0;
  if (!out_is_socket_ && !isatty(options_.out_fd)) return 0;
  if (ioctl(options_.out_fd, TIOCOUTQ, &queued) != 0) return 0;
  return queued > 0 ? static_cast<std::size_t>(queued) : 0;
}

void StreamLine::FlushOutput() {
  if (Gone()) return;
  const std::int64_t start = NowMs();
  constexpr int kDrainPollMs = 10;
  while (OutputQueued() > 0 && NowMs() - start < kFlushLimitMs && !TerminationRequested()) {
    poll(nullptr, 0, kDrainPollMs);
  }
}

void StreamLine::PurgeInput() {
  if (released_) return;
  if (isatty(options_.in_fd)) tcflush(options_.in_fd, TCIFLUSH);
  Pump();
  input_.clear();
}

void StreamLine::Release() {
  released_ = true;
  input_.clear();
  RestoreModes();
}

}  // namespace vel::platform::comm
