#pragma once
// The SysOp's keyboard in a scenario: DOS key codes that become due at
// scripted times on the shared time line.

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/Keyboard.h"
#include "platform/testing/ScriptTimeline.h"

namespace vel::platform::testing {

class ScriptedKeyboard final : public Keyboard, public ScriptSource {
 public:
  explicit ScriptedKeyboard(ScriptTimeline& timeline) : timeline_(timeline) {}

  // Each byte of text as one key, all at the cursor.
  ScriptedKeyboard& Type(std::string_view text);
  ScriptedKeyboard& Key(std::uint8_t code);
  // An extended key: 0 followed by the scan code.
  ScriptedKeyboard& Extended(std::uint8_t scan_code);
  ScriptedKeyboard& Alt(char letter) { return Extended(scan::AltLetter(letter)); }
  ScriptedKeyboard& Pause(std::int64_t ms);
  // The keys scripted from now on are typed there (the door's own terminal
  // until this is called).
  ScriptedKeyboard& TypedAt(KeySource source) {
    typed_at_ = source;
    return *this;
  }
  void set_scroll_lock(bool on) { scroll_lock_ = on; }
  // false: a keyboard of no terminal, as a headless door has.
  void set_has_scroll_lock(bool has) { has_scroll_lock_ = has; }

  bool KeyPressed() override;
  std::uint8_t ReadKey() override;
  std::optional<KeyEvent> TakeKeyEvent() override;
  bool ScrollLock() override { return scroll_lock_; }
  bool HasScrollLock() override { return has_scroll_lock_; }

  bool InputWaiting() const override;
  std::optional<std::int64_t> NextEventAfter(std::int64_t now_ms) const override;
  std::uint64_t consumed() const override { return keys_read_; }

  // Keys scripted but not yet read (due or not).
  std::size_t pending() const { return keys_.size(); }

 private:
  struct ScriptedKey {
    std::int64_t due_ms = 0;
    std::uint8_t code = 0;
    KeySource source;
  };
  ScriptTimeline& timeline_;
  std::deque<ScriptedKey> keys_;
  std::uint64_t keys_read_ = 0;
  KeySource typed_at_;
  bool scroll_lock_ = false;
  bool has_scroll_lock_ = true;
};

}  // namespace vel::platform::testing
