#pragma once
// velmora-console's work once attached: the door's screen drawn on this
// terminal from the frames the door sends, its tones on this machine's
// speaker, and the SysOp's keys sent to the door. Ctrl-] is the console's own
// prefix: Ctrl-] d detaches, Ctrl-] t takes the keyboard from another
// console, Ctrl-] Ctrl-] sends a Ctrl-] to the door; keys typed at a console
// that only watches ring its bell. While the door runs a
// program for this console (ALT-J's shell) the terminal is passed through
// to it, and the door's screen comes back when it ends.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <memory>

#include "platform/Host.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "sysop_console/ConsoleClient.h"
#include "sysop_console/ConsolePassThrough.h"
#include "sysop_console/ConsolePrefix.h"

namespace vel::console {

class ConsoleViewer {
 public:
  // terminal: this program's own terminal, through which a program the door
  // runs for this console (ALT-J's shell) is shown; null without one (the
  // door then runs none for it).
  ConsoleViewer(platform::Host& host, sysop_console::ConsoleClient& door,
                platform::PassThroughTerminal* terminal);

  // Tells the door what this console's terminal is, after Attach.
  void TellTerminal();

  // One pass: frames from the door drawn, keys sent (typed, the key the
  // wait brought, first; then every key that waits). False once the console
  // should end (detached, or the door is gone).
  bool Pump(std::optional<platform::KeyEvent> typed = std::nullopt);

  // Where nothing here can sound, each tone the door plays rings the
  // terminal's bell instead (at most once a second).
  void RingBellForTones() { bell_for_tones_ = true; }

  bool door_gone() const { return door_gone_; }
  bool has_keyboard() const { return hello_.has_keyboard; }
  const sysop_console::HelloInfo& status() const { return hello_; }

 private:
  void Apply(const sysop_console::Frame& frame);
  void TakeKeys(std::optional<platform::KeyEvent> typed);

  platform::Host& host_;
  sysop_console::ConsoleClient& door_;
  sysop_console::HelloInfo hello_;
  std::unique_ptr<sysop_console::ConsolePassThrough> pass_through_;
  sysop_console::ConsolePrefix prefix_;
  bool detached_ = false;
  bool door_gone_ = false;
  bool scroll_lock_ = false;
  // Ctrl-] t was sent and the door has not yet said this console types.
  bool taking_keyboard_ = false;
  bool bell_for_tones_ = false;
  std::int64_t last_bell_ms_ = 0;
  bool rang_ = false;
};

// The door on a node, connected, greeted and speaking this protocol; null
// with the message why not (no door, another user's, no greeting, another
// protocol).
std::unique_ptr<sysop_console::ConsoleClient> GreetedDoor(platform::Host& host,
                                                          const platform::console_socket::SocketPlace& place,
                                                          int node, std::string& message);
// The one line for a door of another protocol version.
std::string AnotherProtocol(int node);

// Attached to a greeted door until the SysOp detaches or the door is gone
// (then true). cannot_sound: nothing here sounds the door's tones, so they
// ring the bell; set once the speaker finds so.
bool ViewAttached(platform::Host& host, platform::PassThroughTerminal& terminal,
                  sysop_console::ConsoleClient& door, bool& cannot_sound);

// The command line: --list, --watch, or a node number (default: the only
// running node, else 1); attaching and watching need a terminal. Returns the
// exit code.
int RunConsole(platform::Host& host, platform::PassThroughTerminal* terminal,
               const std::vector<std::string>& args, std::string& message);

}  // namespace vel::console
