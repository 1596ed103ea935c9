#include "platform/terminal/TerminalDevice.h"

#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Environment.h"
#include "platform/SystemCalls.h"
#include "platform/Termination.h"
#include "platform/terminal/ExitRestore.h"

namespace vel::platform::terminal {
namespace {

// How long one write may wait for a terminal that takes nothing.
constexpr int kWriteStallMs = 2000;

// /dev/tty is a device of its own (its number is not that of the terminal
// behind it), so the question is put to the descriptor itself: only the
// controlling terminal answers with a session.
bool IsControllingTerminal(int fd) { return isatty(fd) && tcgetsid(fd) != -1; }

// Job control stops only a background job of the terminal's own session; a
// terminal that is not the controlling one has no foreground to ask about.
bool InForeground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  return group < 0 ? errno == ENOTTY : group == getpgrp();
}

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::Find(const Environment& env, bool stdio_is_callers_line,
                                                     const Termination& termination) {
  if (env.Get("VELMORA_CONSOLE").value_or("") == "headless") return nullptr;
  Descriptors fds{STDIN_FILENO, STDOUT_FILENO, false};
  if (stdio_is_callers_line) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return nullptr;
    if (IsControllingTerminal(STDIN_FILENO) || IsControllingTerminal(STDOUT_FILENO)) {
      close(tty);
      return nullptr;
    }
    fds = Descriptors{tty, tty, true};
  } else if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return nullptr;
  }
  termios original{};
  // A background job that touched the terminal's modes would be stopped by
  // the shell's job control; it runs headless instead.
  if (!InForeground(fds.input_fd) || tcgetattr(fds.input_fd, &original) != 0) {
    if (fds.owned) close(fds.input_fd);
    return nullptr;
  }
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  return std::unique_ptr<TerminalDevice>(
      new TerminalDevice(fds, original, env.Get("TERM").value_or(""), utf8, termination));
}

std::unique_ptr<TerminalDevice> TerminalDevice::FromDescriptors(int input_fd, int output_fd, std::string term,
                                                                bool utf8, const Termination& termination) {
  termios original{};
  if (!isatty(input_fd) || tcgetattr(input_fd, &original) != 0) {
    if (input_fd >= 0) close(input_fd);
    if (output_fd >= 0 && output_fd != input_fd) close(output_fd);
    return nullptr;
  }
  return std::unique_ptr<TerminalDevice>(new TerminalDevice(Descriptors{input_fd, output_fd, true}, original,
                                                            std::move(term), utf8, termination));
}

TerminalDevice::TerminalDevice(const Descriptors& fds, const termios& original, std::string term, bool utf8,
                               const Termination& termination)
    : input_fd_(fds.input_fd),
      output_fd_(fds.output_fd),
      owned_(fds.owned),
      original_(original),
      term_(std::move(term)),
      utf8_(utf8),
      termination_(termination),
      resizes_signalled_(tcgetsid(output_fd_) == getsid(0)) {}

TerminalDevice::~TerminalDevice() {
  SetMode(Mode::kOriginal);
  if (owned_) {
    close(input_fd_);
    if (output_fd_ != input_fd_) close(output_fd_);
  }
}

void TerminalDevice::RestoreAtExit(void* device) {
  auto* self = static_cast<TerminalDevice*>(device);
  tcsetattr(self->input_fd_, TCSADRAIN, &self->original_);
  self->mode_ = Mode::kOriginal;
}

void TerminalDevice::SetMode(Mode mode) {
  if (mode == mode_) return;
  termios t = original_;
  if (mode != Mode::kOriginal) {
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    // CR stays CR (Enter is 13), and Ctrl-S / Ctrl-Q are keys, not flow control.
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (mode == Mode::kPassThrough) {
      // A terminal relayed to a program elsewhere: its own line discipline
      // (a pseudo-terminal's) does what this one would.
      t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      t.c_iflag &= ~static_cast<tcflag_t>(BRKINT | PARMRK);
    }
    if (mode == Mode::kFullScreen || mode == Mode::kPassThrough) {
      t.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    } else {
      // Only Ctrl-C keeps its signal: Ctrl-\ would dump core and Ctrl-Z
      // would stop the door with the terminal in this mode.
      t.c_cc[VQUIT] = _POSIX_VDISABLE;
      t.c_cc[VSUSP] = _POSIX_VDISABLE;
    }
  }
  tcsetattr(input_fd_, TCSADRAIN, &t);
  mode_ = mode;
  UnregisterExitRestore(this);
  if (mode != Mode::kOriginal) RegisterExitRestore(&TerminalDevice::RestoreAtExit, this);
}

bool WriteAllOrGiveUp(int fd, std::string_view bytes, const Termination& termination) {
  while (!bytes.empty()) {
    const auto n = UnlessWouldBlock(termination, [&] { return write(fd, bytes.data(), bytes.size()); });
    if (n && *n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(*n));
      continue;
    }
    if (!n) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, kWriteStallMs) > 0) continue;
    }
    return false;
  }
  return true;
}

void TerminalDevice::Write(std::string_view bytes) { WriteAllOrGiveUp(output_fd_, bytes, termination_); }

std::optional<long> TerminalDevice::Read(std::span<std::uint8_t> into) {
  return UnlessWouldBlock(termination_, [&] { return read(input_fd_, into.data(), into.size()); });
}

std::optional<bool> TerminalDevice::ScrollLockLight() const {
  char leds = 0;
  if (ioctl(input_fd_, KDGETLED, &leds) != 0) return std::nullopt;
  return (leds & LED_SCR) != 0;
}

TerminalDevice::Size TerminalDevice::WindowSize() const {
  winsize ws{};
  if (ioctl(output_fd_, TIOCGWINSZ, &ws) != 0) return {};
  return Size{ws.ws_row, ws.ws_col};
}

}  // namespace vel::platform::terminal
