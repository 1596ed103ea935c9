#pragma once
// The console's own prefix key, Ctrl-], and what follows it: d detaches,
// t takes the keyboard from another console, a second Ctrl-] is sent on as
// one; anything else after the prefix is dropped. The same on the door's
// screen and on a shell the door runs for the console.

#include <cstdint>

namespace vel::sysop_console {

inline constexpr std::uint8_t kConsolePrefix = 29;  // Ctrl-]

class ConsolePrefix {
 public:
  enum class Action {
    kSend,  // the key goes to the door as typed
    kDrop,  // the prefix itself, or a key after it that means nothing
    kDetach,
    kTakeKeyboard,
  };

  Action Take(std::uint8_t key) {
    if (!pending_) {
      pending_ = key == kConsolePrefix;
      return pending_ ? Action::kDrop : Action::kSend;
    }
    pending_ = false;
    if (key == 'd' || key == 'D') return Action::kDetach;
    if (key == 't' || key == 'T') return Action::kTakeKeyboard;
    return key == kConsolePrefix ? Action::kSend : Action::kDrop;
  }

 private:
  bool pending_ = false;
};

}  // namespace vel::sysop_console
