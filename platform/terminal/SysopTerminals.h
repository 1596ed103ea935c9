#pragma once
// The SysOp's terminals: the program's own, when it has one, and terminals
// handed over while it runs (an attached console passes its descriptors).
// Each draws the one screen through its own TerminalRenderer and gives its
// keys through its own decoder into the merged keyboard. With none the
// program runs headless, a state it leaves as soon as one attaches.

#include <functional>
#include <memory>
#include <vector>

#include "platform/MergedKeyboard.h"

namespace vel::platform {
class Clock;
class Screen;
class PassThroughTerminal;
class TerminalHandover;
}  // namespace vel::platform

namespace vel::platform::terminal {

class TerminalDevice;
class TerminalKeyboard;
class TerminalRenderer;

class SysopTerminals {
 public:
  using Id = int;

  // control_stand_ins: the program takes Ctrl-A, Ctrl-F, Ctrl-T and Ctrl-V as
  // the second bindings of SysOp keys on every terminal (SysopKeyBindings.h).
  SysopTerminals(Screen& screen, MergedKeyboard& keyboard, const Clock& clock,
                 KeptScrollLock& kept_scroll_lock, bool control_stand_ins);
  SysopTerminals(const SysopTerminals&) = delete;
  SysopTerminals& operator=(const SysopTerminals&) = delete;
  // Every terminal left in the modes it was found in.
  ~SysopTerminals();

  // From now on the screen shows there too and its keys are the SysOp's;
  // a terminal attached during the session screen gets the whole grid.
  // on_gone runs once when its keyboard finds it closed.
  Id Attach(std::unique_ptr<TerminalDevice> device, std::function<void()> on_gone = {});
  // The terminal gets its modes back and its descriptors are closed if they
  // were handed over. Unknown ids are ignored.
  void Detach(Id id);
  bool headless() const { return attached_.empty(); }
  // A terminal's size may have changed (SIGWINCH): each asks at its next flush.
  void Resized();

  // What a child program takes over and gives back (the terminal's own modes
  // and screen), or null for an unknown id.
  TerminalHandover* handover(Id id) const;
  // The same terminal lent to a program shown here from elsewhere.
  PassThroughTerminal* pass_through(Id id) const;
  // The terminal itself, or null for an unknown id.
  const TerminalDevice* device(Id id) const;
  // The terminal has closed: its keyboard read the end of its input.
  bool gone(Id id) const;

 private:
  struct Attached;
  Attached* Find(Id id) const;

  Screen& screen_;
  MergedKeyboard& keyboard_;
  const Clock& clock_;
  KeptScrollLock& kept_scroll_lock_;
  bool control_stand_ins_;
  std::vector<std::unique_ptr<Attached>> attached_;
  Id next_id_ = 1;
};

}  // namespace vel::platform::terminal
