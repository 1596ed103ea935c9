#pragma once
// The SysOp's terminal: which descriptors it is on, and its modes. The mode
// found at start is put back by the destructor, at exit, and before a child
// program gets the terminal.

#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vel::platform {
class Environment;
class Termination;
}  // namespace vel::platform

namespace vel::platform::terminal {

// Writes all bytes to a descriptor. A reader that takes nothing for a long
// time, or has gone, loses the rest (false) rather than stopping the program;
// a write the termination interrupted waits no more than one that stalls.
bool WriteAllOrGiveUp(int fd, std::string_view bytes, const Termination& termination);

class TerminalDevice {
 public:
  enum class Mode {
    kOriginal,     // as found: the shell's line editing
    kConsoleKeys,  // keys one by one without echo; Ctrl-C still interrupts
    kFullScreen,   // every key reaches the program, Ctrl-C, Ctrl-S and Ctrl-Z included
    kPassThrough,  // as kFullScreen, and output is shown as written (no CR added)
  };

  // The SysOp's terminal, or nullptr when the program runs headless: no
  // terminal on stdin and stdout, VELMORA_CONSOLE=headless, or the process in
  // the background. When stdin/stdout carry the caller's line, the SysOp's
  // terminal is /dev/tty, unless that is the caller's terminal itself.
  // `termination` (which must outlive the device) cuts its reads and writes short.
  static std::unique_ptr<TerminalDevice> Find(const Environment& env, bool stdio_is_callers_line,
                                              const Termination& termination);

  // A terminal on descriptors handed over while the program runs (a console
  // program passes its own with its TERM and character set). The device
  // closes them at its end. nullptr when input_fd is no terminal; both
  // descriptors are closed then.
  static std::unique_ptr<TerminalDevice> FromDescriptors(int input_fd, int output_fd, std::string term,
                                                         bool utf8, const Termination& termination);

  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;
  ~TerminalDevice();

  int input_fd() const { return input_fd_; }
  int output_fd() const { return output_fd_; }
  // The terminal speaks UTF-8 (taken from the locale).
  bool utf8() const { return utf8_; }
  // Its terminal type as TERM names it ("" when unknown).
  const std::string& term() const { return term_; }

  void SetMode(Mode mode);
  Mode mode() const { return mode_; }

  // Writes everything; a terminal that stops taking output (gone, or held for
  // a long time) loses the rest rather than stopping the door.
  void Write(std::string_view bytes);
  // What the terminal has sent, at most into.size() bytes, without waiting:
  // the count (0 at the end of its input, a terminal that closed), or nothing
  // when nothing waits or the termination interrupted the read. -1 is a failure.
  std::optional<long> Read(std::span<std::uint8_t> into);

  // The Scroll Lock light of a Linux virtual console; nothing elsewhere.
  std::optional<bool> ScrollLockLight() const;

  struct Size {
    int rows = 0;
    int columns = 0;
    bool operator==(const Size&) const = default;
  };
  Size WindowSize() const;
  // The process is told of each change of that size by SIGWINCH: the
  // terminal is its session's controlling one. A terminal handed over from
  // elsewhere is not, and its size has to be asked for.
  bool resizes_signalled() const { return resizes_signalled_; }

 private:
  struct Descriptors {
    int input_fd = -1;
    int output_fd = -1;
    bool owned = false;  // closed with the device
  };
  TerminalDevice(const Descriptors& fds, const termios& original, std::string term, bool utf8,
                 const Termination& termination);
  static void RestoreAtExit(void* device);

  int input_fd_;
  int output_fd_;
  bool owned_;  // /dev/tty opened here, or descriptors handed over
  termios original_;
  std::string term_;
  bool utf8_;
  const Termination& termination_;
  bool resizes_signalled_;
  Mode mode_ = Mode::kOriginal;
};

}  // namespace vel::platform::terminal
