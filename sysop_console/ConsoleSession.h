#pragma once
// The door's side of its consoles without any socket: connections come and
// go by number, what each sent is fed in as bytes, the screen's damage comes
// from the screen, and what each console is owed waits in its Backlog for
// whoever carries it (the ConsoleEndpoint, or a test).
//
// One console types (the first to attach, until another takes the keyboard
// or it goes); its keys wait here, each naming the console it came from.
// Only the rows the screen reports damaged are compared with what the
// consoles were sent. The door never waits for a console: one whose backlog
// passes kMaxBacklogBytes loses it and, once it has taken what it was
// already sent, gets the whole screen again.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Keyboard.h"
#include "platform/Screen.h"
#include "sysop_console/Backlog.h"
#include "sysop_console/ConsoleProtocol.h"

namespace vel::sysop_console {

class ConsoleSession {
 public:
  // From 1, never reused: the source that a console's keys name.
  using ConsoleId = std::uint64_t;

  // Consoles connected at once, attached or not yet; more are turned away.
  static constexpr std::size_t kMaxConsoles = 8;
  // A connection that has not asked to attach or for a listing by then is closed.
  static constexpr std::int64_t kAnswerWithinMs = 5000;
  // Unsent output beyond which a console's backlog is dropped.
  static constexpr std::size_t kMaxBacklogBytes = 256 * 1024;

  // screen: the door's; what the consoles show follows it from now on.
  explicit ConsoleSession(const platform::Screen& screen);

  // A new connection, greeted with a Hello; nothing when kMaxConsoles are there.
  std::optional<ConsoleId> Connect(std::int64_t now_ms);
  // What the console sent; a garbled stream or a frame only a door sends
  // closes that console.
  void Receive(ConsoleId console, std::span<const std::uint8_t> bytes);
  // Its connection has ended or failed.
  void Lost(ConsoleId console);
  // Connections that said nothing within kAnswerWithinMs are closed.
  void CloseUnanswered(std::int64_t now_ms);
  // When CloseUnanswered is next due.
  std::optional<std::int64_t> deadline_ms() const;

  // What is owed to a console (null for one not connected), and that its
  // socket took n bytes of it (0 for an empty backlog: its socket has room).
  // A console whose backlog was dropped gets the whole screen once its
  // backlog is empty and its socket has room.
  Backlog* backlog(ConsoleId console);
  void Sent(ConsoleId console, std::size_t n);
  bool behind(ConsoleId console) const;
  // A console takes the screen's changes: while none does, the screen's
  // damage need not be told (the first to take them is sent the whole screen).
  bool receiving_any() const;
  // A console whose connection is to be closed now (it went, detached, was
  // turned away, or its listing's Hello has gone out); then Forget it.
  std::vector<ConsoleId> Finished() const;
  void Forget(ConsoleId console);
  // Connected consoles, oldest first.
  std::vector<ConsoleId> consoles() const;
  std::size_t attached_count() const;
  // The console whose keys the door takes, if any.
  std::optional<ConsoleId> typist() const { return typist_; }

  // What listings and the consoles' title show.
  void SetStatus(int node, const std::string& caller_name, bool page_waiting);
  // A program runs for a console (the Hello says so to all).
  void SetShellRunning(bool running);
  // What the door is doing: watching consoles are sent it when it changes.
  void SetActivity(const StatusInfo& status);

  // The screen's damage; Flush sends it to every attached console.
  void RowsChanged(int top, int bottom);
  void CursorChanged() { cursor_dirty_ = true; }
  void Flush();
  void Bell();
  void Tone(int frequency_hz);

  // Keys typed at the console that types, in order.
  bool HasKeys() const { return !keys_.empty(); }
  std::optional<platform::KeyEvent> TakeKeyEvent();
  // One DOS key code (0 when none).
  std::uint8_t TakeCode();
  bool scroll_lock() const { return scroll_lock_; }

  // What a console told of its terminal (null: nothing yet, or not
  // connected); a program shown there keeps it current.
  TerminalInfo* terminal(ConsoleId console);
  // The stream a console's frames arrive in (a program's relay reads it).
  FrameReader* reader(ConsoleId console);
  // Attached, not going, and its terminal told: a program can be shown there.
  bool CanRunProgramOn(ConsoleId console) const;
  // While a program runs for a console, what it is owed is the relay's to
  // carry and bound: its backlog is never dropped.
  void SetRelaying(std::optional<ConsoleId> console) { relaying_ = console; }
  // The program's relay has seen the console go.
  void Close(ConsoleId console) { CloseConsole(console); }

 private:
  struct Console {
    ConsoleId id = 0;
    FrameReader reader;
    Backlog backlog;
    bool attached = false;
    // Sent the Hello and the Status as they change, never the screen.
    bool watching = false;
    bool closing = false;  // closed once what it is owed has gone (a listing), or at once
    bool behind = false;   // its backlog was dropped: the whole screen once it has caught up
    std::int64_t connected_ms = 0;
    std::optional<TerminalInfo> terminal;
  };

  Console* Find(ConsoleId console);
  const Console* Find(ConsoleId console) const;
  void Handle(Console& console, const Frame& frame);
  void Attach(Console& console, const Frame& frame);
  void Watch(Console& console, const Frame& frame);
  void CloseConsole(ConsoleId console);
  void PassKeyboard();
  void SendHello(Console& console);
  // To the attached and the watching consoles.
  void HelloToAttached();
  // Queues to one console; a console past the bound loses its backlog.
  void Queue(Console& console, FrameType type, std::span<const std::uint8_t> payload);
  void QueueEncoded(Console& console, std::span<const std::uint8_t> frames);
  void Bound(Console& console);
  bool Receiving(const Console& console) const {
    return console.attached && !console.closing && !console.behind;
  }
  bool Told(const Console& console) const {
    return (console.attached || console.watching) && !console.closing && !console.behind;
  }
  // The whole screen, the cursor and what sounds: for a console that attaches or catches up.
  void SendEverything(Console& console);
  // The damaged rows compared with what was sent, as runs of changed cells.
  void AppendDamage(std::vector<std::uint8_t>& frames);
  // The whole screen taken into published_, nothing damaged.
  void Republish();
  void AppendCursor(std::vector<std::uint8_t>& frames) const;

  const platform::Screen& screen_;
  std::vector<std::unique_ptr<Console>> consoles_;
  ConsoleId next_id_ = 1;
  std::optional<ConsoleId> typist_;
  std::optional<ConsoleId> relaying_;
  struct TypedKey {
    std::uint8_t code = 0;
    ConsoleId console = 0;
  };
  std::deque<TypedKey> keys_;
  bool scroll_lock_ = false;
  HelloInfo status_;
  StatusInfo activity_;
  int tone_hz_ = 0;
  // What the consoles were sent, rows top to bottom.
  std::array<platform::Cell, platform::kScreenWidth * platform::kScreenHeight> published_{};
  std::optional<std::pair<int, int>> damaged_rows_;
  bool cursor_dirty_ = false;
};

}  // namespace vel::sysop_console
