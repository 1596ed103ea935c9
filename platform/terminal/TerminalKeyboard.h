#pragma once
// The SysOp's keyboard on a terminal: bytes decoded into DOS key codes, the
// second bindings of swallowed keys (SysopKeyBindings.h), and a Scroll Lock
// state. A Linux virtual console shows its Scroll Lock light, which is read
// directly. Other terminals never tell (X terminals, SSH), so Scroll Lock
// there is kept by the door: F12 or Ctrl-\ toggles it (the key itself is not
// delivered) in the state all the SysOp's terminals share.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>

#include "platform/MergedKeyboard.h"
#include "platform/RealWaiter.h"
#include "platform/terminal/SysopKeyBindings.h"
#include "platform/terminal/TerminalKeyDecoder.h"

namespace vel::platform {
class Clock;
}  // namespace vel::platform

namespace vel::platform::terminal {

class TerminalDevice;

class TerminalKeyboard final : public WaitableKeyboard {
 public:
  // device may be null: a headless keyboard on which no key is ever pressed.
  // control_stand_ins: the program wants Ctrl-A, Ctrl-F, Ctrl-T and Ctrl-V as
  // the second bindings of SysOp keys (SysopKeyBindings.h), not as typed.
  // before_poll runs before the terminal is asked for keys (the host shows
  // the screen there, so that what a key answers is on view); on_gone, once,
  // when a read finds the terminal closed.
  TerminalKeyboard(TerminalDevice* device, const Clock& clock, KeptScrollLock& kept_scroll_lock,
                   bool control_stand_ins, std::function<void()> before_poll = {},
                   std::function<void()> on_gone = {});

  // The keys already taken: a loop that never waits calls Poll() first.
  bool KeyPressed() override;
  std::uint8_t ReadKey() override;
  bool ScrollLock() override;

  // Takes whatever the terminal has sent, without waiting.
  void Poll() override;
  // Reads the terminal only when the wait found it readable.
  void TakeReady(std::span<const int> ready) override;
  // Readable when the terminal sends; none when headless or the terminal is gone.
  std::vector<int> WaitHandles() const override;
  // The terminal has closed (or there never was one).
  bool gone() const { return gone_; }
  // When an ESC that may still begin a sequence is to be decided.
  std::optional<std::int64_t> deadline_ms() const override { return decoder_.deadline_ms(); }

 private:
  // One read into the decoder; true when more may be waiting.
  bool ReadOnce();
  // Decides an ESC whose time is up and queues the decoded keys.
  void TakeDue();
  void TakeDecodedKeys();

  TerminalDevice* device_;
  const Clock& clock_;
  std::function<void()> before_poll_;
  std::function<void()> on_gone_;
  TerminalKeyDecoder decoder_;
  SysopKeyBindings bindings_;
  std::deque<std::uint8_t> keys_;
  KeptScrollLock& kept_scroll_lock_;
  bool gone_ = false;
};

}  // namespace vel::platform::terminal
