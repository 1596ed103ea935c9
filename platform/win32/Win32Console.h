#pragma once
// The Windows console of a console program (VelConv, VelPlay, VelConf): its
// teletype output with colours, its keys, the wait for them, and Ctrl-C or
// a closed console window as the host's termination.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Screen.h"
#include "platform/Termination.h"
#include "platform/win32/Win32Waiter.h"

namespace vel::platform::win32 {

// Ctrl-C, Ctrl-Break, the console window closed, log-off or shut-down.
// Handled once per process: the first ConsoleTermination installs it.
class ConsoleTermination final : public Termination {
 public:
  ConsoleTermination();
  bool Requested() const override;
  // A manual-reset event set by the request (Win32WaitHandle.h).
  int wait_handle() const override;
  // While lent, Ctrl-C and Ctrl-Break are a child program's keys, no
  // reason to end the call.
  static void LendKeys(bool lent);
};

// Teletype output on a console: code page 437 as its glyphs through
// WriteConsoleW, the PC attribute as the console's own (their bits are the
// same). Nothing when standard output is no console (ForConsole gives null).
class ConsoleTextRenderer final : public ScreenRenderer {
 public:
  static std::unique_ptr<ConsoleTextRenderer> ForConsole();
  // The console's colours come back as they were found.
  ~ConsoleTextRenderer() override;
  void OnTeletype(std::uint8_t ch, std::uint8_t attr) override;
  void Flush() override;
  // From here on the full screen is drawn (ConsoleScreenRenderer), not typed out.
  void OnBeginFullScreen() override;
  // Typed out again, on the console as it was before the full screen.
  void OnEndFullScreen() override { full_screen_ = false; }

 private:
  ConsoleTextRenderer(void* output, std::uint16_t original_attribute)
      : output_(output), original_attribute_(original_attribute) {}
  void* output_;
  std::uint16_t original_attribute_;
  std::wstring pending_;
  std::uint16_t pending_attribute_ = 0;
  bool full_screen_ = false;
};

// The keys of standard input: a console's key presses (a character as its
// code page 437 byte, any other key as 0 and its PC scan code), or the bytes
// of a pipe or file, each a key. A thread reads them, so that the waiter can
// wait for them with any other event.
class StandardInputKeyboard final : public EventKeyboard {
 public:
  StandardInputKeyboard();
  ~StandardInputKeyboard() override;
  StandardInputKeyboard(const StandardInputKeyboard&) = delete;
  StandardInputKeyboard& operator=(const StandardInputKeyboard&) = delete;

  bool KeyPressed() override;
  std::uint8_t ReadKey() override;
  bool ScrollLock() override;
  // A manual-reset event, set while keys wait.
  int WaitHandle() const override;
  // A child program reads the console: its modes as found, no key taken
  // from it until TakeBack (which drops what the child left unread).
  void Lend();
  void TakeBack();

 private:
  struct Queue;
  unsigned long DoorMode() const;
  // Shared with the reader thread, which may outlive the keyboard while it
  // is blocked in a read.
  std::shared_ptr<Queue> queue_;
  void* input_ = nullptr;
  bool console_ = false;
  unsigned long found_mode_ = 0;
};

}  // namespace vel::platform::win32
