#pragma once
// Second bindings for SysOp keys that terminals and desktops swallow: ALT-F2
// and ALT-F3 open desktop dialogs, F1 opens a terminal's help, a menu bar's
// mnemonics take ALT letters, and the Scroll Lock key reaches no program on
// an X terminal or over SSH. Each such key gets a control-key stand-in that
// every terminal delivers and that the door never uses itself:
//
//   Ctrl-F           F1 (help window)
//   Ctrl-T           ALT-F2 (split-screen chat)
//   Ctrl-V           ALT-F3 (vertical chat)
//   Ctrl-A, letter   ALT + that letter (ALT-B, -E, -G, -H, -J, -L, -T, -X)
//   Ctrl-A, digit n  ALT-F(n), 0 for ALT-F10
//   F12 or Ctrl-\    toggle Scroll Lock, where the program keeps it itself
//
// Ctrl-A twice gives Ctrl-A itself. The control-key stand-ins are each
// program's choice: the door wants them, a program whose own keys include
// those control keys (a full-screen editor) takes them as typed.

#include <cstdint>
#include <deque>

namespace vel::platform::terminal {

class SysopKeyBindings {
 public:
  // scroll_lock_keys: F12 and Ctrl-\ stand for the Scroll Lock key (where
  // the real light cannot be read). control_stand_ins: Ctrl-A, Ctrl-F,
  // Ctrl-T and Ctrl-V stand for the keys above.
  explicit SysopKeyBindings(bool scroll_lock_keys, bool control_stand_ins = true)
      : scroll_lock_keys_(scroll_lock_keys), control_stand_ins_(control_stand_ins) {}

  // One decoded key: an ASCII code, or (extended) a scan code. What the
  // program gets is appended to out; true when the key toggled Scroll Lock.
  bool Translate(bool extended, std::uint8_t code, std::deque<std::uint8_t>& out);

 private:
  bool scroll_lock_keys_;
  bool control_stand_ins_;
  bool alt_prefix_ = false;
};

}  // namespace vel::platform::terminal
