#pragma once
// The SysOp's keys from every keyboard the program has (its own terminal,
// consoles attached later) as one keyboard: each source's keys in the order
// it delivers them, the sources taken in turn so that none shuts out the
// others, and the two codes of an extended key never split. Scroll Lock is on
// when any source says so (its light, or the state the door keeps); with no
// source at all (headless) it is the kept state.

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
  bool ScrollLock() override;
  void Poll() override;
  std::vector<int> WaitHandles() const override;
  std::optional<std::int64_t> deadline_ms() const override;

  // The keyboard the last key read came from (null before any, or once it
  // has gone): a tool the SysOp starts shows where he typed.
  const WaitableKeyboard* last_source() const { return last_source_; }

 private:
  const KeptScrollLock& kept_;
  std::vector<WaitableKeyboard*> sources_;
  std::size_t next_ = 0;                 // the source asked first for the next key
  WaitableKeyboard* extended_ = nullptr;  // its scan code follows the 0 just read
  std::optional<std::uint8_t> held_scan_;  // that scan code, when its source went first
  const WaitableKeyboard* last_source_ = nullptr;
};

}  // namespace vel::platform
