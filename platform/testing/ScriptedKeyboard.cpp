/*
 * Keeps a queue of key codes, each stamped with a due time from the shared time line and with the
 * place it was typed at. A key can be read once the virtual clock reaches its due time. Reading
 * pops it and raises the count that consumed() reports.
 */
#include "platform/testing/ScriptedKeyboard.h"

namespace vel::platform::testing {

ScriptedKeyboard& ScriptedKeyboard::Type(std::string_view text) {
  for (char c : text) Key(static_cast<std::uint8_t>(c));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Key(std::uint8_t code) {
  keys_.push_back(ScriptedKey{timeline_.Schedule(), code, typed_at_});
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Extended(std::uint8_t scan_code) {
  Key(0);
  return Key(scan_code);
}

ScriptedKeyboard& ScriptedKeyboard::Pause(std::int64_t ms) {
  timeline_.Pause(ms);
  return *this;
}

bool ScriptedKeyboard::InputWaiting() const {
  return !keys_.empty() && keys_.front().due_ms <= timeline_.clock().MonotonicMs();
}

bool ScriptedKeyboard::KeyPressed() { return InputWaiting(); }

std::uint8_t ScriptedKeyboard::ReadKey() {
  // The 0 returned here is also the first byte of an extended key, so ask KeyPressed() first.
  if (!InputWaiting()) return 0;
  std::uint8_t code = keys_.front().code;
  keys_.pop_front();
  ++keys_read_;
  return code;
}

std::optional<KeyEvent> ScriptedKeyboard::TakeKeyEvent() {
  if (!InputWaiting()) return std::nullopt;
  // Copied before the base call, as the entry may have left the queue by then.
  const KeySource source = keys_.front().source;
  std::optional<KeyEvent> key = Keyboard::TakeKeyEvent();
  if (key) key->source = source;
  return key;
}

std::optional<std::int64_t> ScriptedKeyboard::NextEventAfter(std::int64_t now_ms) const {
  for (const ScriptedKey& key : keys_) {
    if (key.due_ms > now_ms) return key.due_ms;
  }
  return std::nullopt;
}

}  // namespace vel::platform::testing
