#include "platform/console/ShellRelay.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/SystemCalls.h"
#include "platform/console/ConsoleSocket.h"

namespace vel::platform::console {
namespace {

constexpr std::size_t kChunk = 4096;
// Typed bytes the program has not taken yet beyond which the console is not read.
constexpr std::size_t kMaxUntyped = 64 * 1024;
// Without a descriptor telling of the program's end, it is asked this often.
constexpr int kEndCheckMs = 200;

}  // namespace

ShellRelay::Outcome ShellRelay::Run() {
  for (;;) {
    if (termination_.Requested()) {
      child_.HangUp();
      return {};
    }
    if (child_.Ended()) {
      // What the program wrote just before it ended still goes out.
      ReadProgram();
      SendUnsent();
      return {};
    }
    std::vector<pollfd> fds(4);
    nfds_t count = 0;
    const bool read_program = !program_closed_ && unsent_.size() < kMaxUnsentOutput;
    const short program_events =
        static_cast<short>((read_program ? POLLIN : 0) | (!typed_.empty() && !program_closed_ ? POLLOUT : 0));
    fds[count++] = pollfd{program_events != 0 ? child_.master_fd() : -1, program_events, 0};
    const short console_events =
        static_cast<short>((typed_.size() < kMaxUntyped ? POLLIN : 0) | (!unsent_.empty() ? POLLOUT : 0));
    fds[count++] = pollfd{console_fd_, console_events, 0};
    fds[count++] = pollfd{termination_.wait_handle(), POLLIN, 0};
    fds[count++] = pollfd{child_.exit_fd(), POLLIN, 0};
    for (const int fd : others_.handles()) fds.push_back(pollfd{fd, POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), child_.exit_fd() >= 0 ? -1 : kEndCheckMs);
    if (ready < 0) continue;  // a signal: the loop looks at the termination request
    const bool others_ready = std::any_of(fds.begin() + static_cast<std::ptrdiff_t>(count), fds.end(),
                                          [](const pollfd& p) { return p.revents != 0; });
    if (others_ready) others_.serve();
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !ReadConsole()) {
      child_.HangUp();
      return {true};
    }
    if ((fds[0].revents & POLLOUT) != 0) WriteToProgram();
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadProgram();
    if (!SendUnsent()) {
      child_.HangUp();
      return {true};
    }
  }
}

void ShellRelay::ReadProgram() {
  std::array<std::uint8_t, kChunk> buffer;
  while (!program_closed_ && unsent_.size() < kMaxUnsentOutput) {
    const auto n = UnlessWouldBlock([&] { return read(child_.master_fd(), buffer.data(), buffer.size()); });
    if (!n) return;
    if (*n <= 0) {
      // EIO: nothing holds the program's terminal any more.
      program_closed_ = true;
      return;
    }
    AppendFrame(unsent_, FrameType::kShellOutput, std::span(buffer.data(), static_cast<std::size_t>(*n)));
  }
}

bool ShellRelay::ReadConsole() {
  if (!ReceiveFrames(console_fd_, reader_, kMaxUntyped - typed_.size())) return false;
  while (auto frame = reader_.Next()) {
    if (!Handle(*frame)) return false;
  }
  if (!reader_.Feed({})) return false;
  if (!typed_.empty()) WriteToProgram();
  return true;
}

bool ShellRelay::Handle(const Frame& frame) {
  switch (frame.type) {
    case FrameType::kShellInput:
      typed_.insert(typed_.end(), frame.payload.begin(), frame.payload.end());
      return true;
    case FrameType::kTerminal:
      if (auto terminal = DecodeTerminal(frame.payload)) {
        terminal_ = *terminal;
        child_.Resize({terminal_.rows, terminal_.columns});
      }
      return true;
    case FrameType::kKeys:
    case FrameType::kScrollLock:
    case FrameType::kTakeKeyboard:
      // Sent before the console heard that the program started; they were
      // meant for the door's screen, which the program now covers.
      return true;
    default:
      // Detach, or what only a door sends.
      return false;
  }
}

bool ShellRelay::SendUnsent() { return SendPending(console_fd_, unsent_); }

void ShellRelay::WriteToProgram() {
  while (!typed_.empty() && !program_closed_) {
    const auto n = UnlessWouldBlock([&] { return write(child_.master_fd(), typed_.data(), typed_.size()); });
    if (!n) return;
    if (*n <= 0) {
      typed_.clear();
      return;
    }
    typed_.erase(typed_.begin(), typed_.begin() + *n);
  }
}

}  // namespace vel::platform::console
