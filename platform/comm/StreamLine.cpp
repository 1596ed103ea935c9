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

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

#include "platform/SystemCalls.h"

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

StreamLine::StreamLine(const LineOptions& options, const Termination& termination)
    : options_(options),
      termination_(termination),
      saved_(std::make_unique<SavedModes>()),
      traffic_(options.telnet, options.utf8) {
  in_is_socket_ = IsSocket(options_.in_fd);
  out_is_socket_ = IsSocket(options_.out_fd);
  TakeModes();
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
  unread_ = true;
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
  SendGathered();
  RestoreModes();
  if (options_.owns_fds) {
    close(options_.in_fd);
    if (options_.out_fd != options_.in_fd) close(options_.out_fd);
  }
}

void StreamLine::RestoreModes() { saved_->Restore(); }

bool StreamLine::Gone() const { return ended_ || stalled_ || hung_up_ || released_; }

// One read of what the kernel holds. A flood is taken a buffer per call, so
// the door gets back to its screen and keys between calls; what is left keeps
// the wait handle readable.
void StreamLine::Pump() {
  if (ended_ || released_) return;
  // Nothing came since the last read drained the descriptor: a wait would
  // have said so.
  if (watched_ && !unread_) return;
  std::array<std::uint8_t, kReadPerCall> buffer{};
  std::size_t taken = 0;
  while (taken < buffer.size()) {
    const std::size_t room = buffer.size() - taken;
    const auto n = UnlessWouldBlock(termination_, [&] {
      return in_is_socket_ ? recv(options_.in_fd, buffer.data(), room, MSG_DONTWAIT)
                           : read(options_.in_fd, buffer.data(), room);
    });
    if (!n) {
      // Drained, unless a termination request cut the read short.
      if (!termination_.Requested()) unread_ = false;
      return;
    }
    if (*n > 0) {
      taken += static_cast<std::size_t>(*n);
      traffic_.TakeWire(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(*n)));
      if (traffic_.Full()) SendGathered();
      // A short read took everything; a hang-up behind the data keeps the
      // descriptor readable, so the next wait reports it. Unwatched, the
      // line reads on to see it now.
      if (watched_ && static_cast<std::size_t>(*n) < room) {
        unread_ = false;
        return;
      }
      continue;
    }
    // 0 is the end of input; EIO is a terminal or serial line that hung up.
    ended_ = true;
    return;
  }
}

bool StreamLine::OnReadable() {
  watched_ = true;
  unread_ = true;
  const std::size_t before = traffic_.InputSize();
  Pump();
  // A line that is gone stays readable: the wait must end for the door to see it.
  return traffic_.InputSize() != before || Gone();
}

void StreamLine::OnQuiet() {
  watched_ = true;
  unread_ = false;
}

void StreamLine::BeforeUnwatchedBlock() {
  SendGathered();
  unread_ = true;
}

void StreamLine::SendGathered() {
  if (traffic_.gathered().empty()) return;
  SendWire(traffic_.gathered());
  traffic_.ClearGathered();
}

void StreamLine::SendWire(std::span<const std::uint8_t> wire) {
  std::size_t done = 0;
  std::int64_t last_progress = NowMs();
  while (done < wire.size() && !Gone()) {
    const std::uint8_t* at = wire.data() + done;
    const std::size_t left = wire.size() - done;
    const auto n = UnlessWouldBlock(termination_, [&] {
      return out_is_socket_ ? send(options_.out_fd, at, left, MSG_DONTWAIT | MSG_NOSIGNAL)
                            : write(options_.out_fd, at, left);
    });
    if (n && *n > 0) {
      done += static_cast<std::size_t>(*n);
      last_progress = NowMs();
      continue;
    }
    if (n && *n < 0) {
      ended_ = true;
      return;
    }
    const std::int64_t waited = NowMs() - last_progress;
    if (waited >= options_.stall_limit_ms || termination_.Requested()) {
      stalled_ = true;
      return;
    }
    // A caller who hangs up meanwhile will never take the rest.
    std::array<pollfd, 3> fds{pollfd{options_.out_fd, POLLOUT, 0}, HangUpWatch(),
                              pollfd{termination_.wait_handle(), POLLIN, 0}};
    if (poll(fds.data(), fds.size(), static_cast<int>(options_.stall_limit_ms - waited)) > 0)
      NoteHangUp(fds[1]);
  }
}

void StreamLine::Transmit(std::span<const std::uint8_t> bytes) {
  if (Gone() || bytes.empty()) return;
  traffic_.Transmit(bytes);
  if (traffic_.Full()) SendGathered();
}

bool StreamLine::DataReady() {
  if (!traffic_.HasInput()) Pump();
  return traffic_.HasInput() && !released_;
}

std::optional<std::uint8_t> StreamLine::Receive() {
  if (!DataReady()) return std::nullopt;
  return traffic_.TakeInput();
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
  // What the door said before hanging up still reaches the caller.
  if (!on) SendGathered();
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

// Bytes sent that the caller's side has not taken: a socket's send queue
// (unacknowledged or, on a local socket, unread), a terminal's output queue,
// or what a pipe's reader has not read yet.
std::size_t StreamLine::OutputQueued() const {
  int queued = 0;
  struct stat st {};
  if (fstat(options_.out_fd, &st) != 0) return 0;
  const bool pipe = S_ISFIFO(st.st_mode);
  if (!out_is_socket_ && !pipe && !isatty(options_.out_fd)) return 0;
  if (ioctl(options_.out_fd, pipe ? FIONREAD : TIOCOUTQ, &queued) != 0) return 0;
  return queued > 0 ? static_cast<std::size_t>(queued) : 0;
}

pollfd StreamLine::HangUpWatch() const {
  return pollfd{options_.in_fd, static_cast<short>(POLLIN | (in_is_socket_ ? POLLRDHUP : 0)), 0};
}

// A hung-up line (the caller's end closed or reset) is noted as ended; input
// that arrives meanwhile is taken, so that it does not wake the poll again.
void StreamLine::NoteHangUp(const pollfd& watch) {
  if ((watch.revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0) {
    ended_ = true;
  } else if ((watch.revents & POLLIN) != 0) {
    unread_ = true;
    Pump();
  }
}

void StreamLine::WaitQueueEmpty(std::int64_t limit_ms) {
  // Timed on the steady clock itself: whole milliseconds would end the wait
  // up to one early.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  // No readiness says the queue is empty, so it is looked at again after a
  // pause that grows from 1 ms: a queue that empties at once (a local peer)
  // is seen soon after, a slow line is looked at only every 10 ms.
  constexpr std::int64_t kQueuePollMs = 10;
  std::int64_t pause_ms = 1;
  while (!Gone() && OutputQueued() > 0 && !termination_.Requested()) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd watch = HangUpWatch();
    if (poll(&watch, 1, static_cast<int>(std::min(pause_ms, static_cast<std::int64_t>(left.count())))) > 0)
      NoteHangUp(watch);
    pause_ms = std::min(2 * pause_ms, kQueuePollMs);
  }
}

void StreamLine::FlushOutput() {
  if (Gone()) return;
  SendGathered();
  WaitQueueEmpty(kFlushLimitMs);
}

void StreamLine::Drain(std::int64_t max_ms) {
  if (Gone()) return;
  SendGathered();
  if (options_.kind != LineKind::kSerial) return WaitQueueEmpty(max_ms);
  // The modem's own buffer is out of sight: the whole time, unless the door is told to end.
  pollfd wake{termination_.wait_handle(), POLLIN, 0};
  if (!termination_.Requested()) poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(max_ms));
}

void StreamLine::PurgeInput() {
  if (released_) return;
  if (isatty(options_.in_fd)) tcflush(options_.in_fd, TCIFLUSH);
  // What came since the last wait is typed ahead too.
  unread_ = true;
  Pump();
  traffic_.ClearInput();
}

void StreamLine::Release() {
  if (!Gone()) SendGathered();
  released_ = true;
  traffic_.ClearInput();
  RestoreModes();
}

}  // namespace vel::platform::comm
