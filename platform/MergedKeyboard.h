#pragma once
// The SysOp's keys from every keyboard the program has (its own terminal,
// consoles attached later) as one keyboard: each source's keys in the order
// it delivers them, the sources taken in turn so that none shuts out the
// others, and the two codes of an extended key never split; each key keeps
// the source its keyboard gave it (TakeKeyEvent). Scroll Lock is on
// when any source says so (its light, or the state the door keeps); with no
// source at all (headless) it is the kept state, which then cannot change.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/RealWaiter.h"

namespace vel::platform {

// The Scroll Lock the door keeps where no keyboard light can be read; one for
// all the SysOp's terminals, so that the substitute key on any of them
// toggles the same state.
struct KeptScrollLock {
  bool on = false;
};

class MergedKeyboard final : public WaitableKeyboard {
 public:
  explicit MergedKeyboard(const KeptScrollLock& kept) : kept_(kept) {}

  // The source must outlive its membership.
  void Add(WaitableKeyboard& source);
  void Remove(WaitableKeyboard& source);
  std::size_t size() const { return sources_.size(); }

  bool KeyPressed() override;
  std::uint8_t ReadKey() override;
  std::optional<KeyEvent> TakeKeyEvent() override;
  bool ScrollLock() override;
  bool HasScrollLock() override;
  void Poll() override;
  // Each source picks its own handles from those ready.
  void TakeReady(std::span<const int> ready) override;
  std::vector<int> WaitHandles() const override;
  std::optional<std::int64_t> deadline_ms() const override;

 private:
  const KeptScrollLock& kept_;
  std::vector<WaitableKeyboard*> sources_;
  std::size_t next_ = 0;                  // the source asked first for the next key
  WaitableKeyboard* extended_ = nullptr;  // its scan code follows the 0 just read
  std::optional<KeyEvent> held_scan_;     // that scan code, when its source went first
};

}  // namespace vel::platform
