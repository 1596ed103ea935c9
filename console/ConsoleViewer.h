#pragma once
// velmora-console's work once attached: the door's screen drawn on this
// terminal from the frames the door sends, its tones on this machine's
// speaker, and the SysOp's keys sent to the door. Ctrl-] is the console's own
// prefix: Ctrl-] d detaches, Ctrl-] t takes the keyboard from another
// console, Ctrl-] Ctrl-] sends a Ctrl-] to the door.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "platform/console/ConsoleClient.h"

namespace vel::console {

inline constexpr std::uint8_t kConsolePrefix = 29;  // Ctrl-]

class ConsoleViewer {
 public:
  ConsoleViewer(platform::Host& host, platform::console::ConsoleClient& door) : host_(host), door_(door) {}

  // One pass: frames from the door drawn, keys sent. False once the console
  // should end (detached, or the door is gone).
  bool Pump();

  // Where nothing here can sound, each tone the door plays rings the
  // terminal's bell instead (at most once a second).
  void RingBellForTones() { bell_for_tones_ = true; }

  bool door_gone() const { return door_gone_; }
  bool has_keyboard() const { return hello_.has_keyboard; }
  const platform::console::HelloInfo& status() const { return hello_; }

 private:
  void Apply(const platform::console::Frame& frame);
  void TakeKeys();

  platform::Host& host_;
  platform::console::ConsoleClient& door_;
  platform::console::HelloInfo hello_;
  bool prefix_ = false;
  bool extended_ = false;
  bool detached_ = false;
  bool door_gone_ = false;
  bool scroll_lock_ = false;
  bool bell_for_tones_ = false;
  std::int64_t last_bell_ms_ = 0;
  bool rang_ = false;
};

// The command line: --list, or a node number (default: the only running
// node, else 1). Returns the exit code.
int RunConsole(platform::Host& host, const std::vector<std::string>& args, std::string& message);

}  // namespace vel::console
