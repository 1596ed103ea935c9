#pragma once
// The door's one path to the caller and to the local screen: text to both
// sides, colour and cursor requests as ANSI for the caller and as direct
// effects locally, keys from both keyboards, line input, display files, the
// raw port primitives, and the watch on carrier and time left that runs in
// every key wait.
//
// The caller's bytes only ever become cells of the local Screen model; the
// SysOp's terminal shows those cells, never the bytes themselves.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorio/DisplayChunker.h"
#include "doorio/DoorIoState.h"
#include "doorio/SessionEnding.h"
#include "platform/CommPort.h"
#include "platform/Host.h"

namespace vel::doorio {

// A count of seconds as HH:MM:SS, each part at least two digits, with a
// leading "-" for a negative count.
std::string TimeLeftText(std::int64_t seconds);

// Whose keys a wait takes: both sides', or only the SysOp's (a tool open
// over the chat, while the caller's bytes wait unread for the chat).
enum class Listen { kBothSides, kSysopOnly };

// What ends a wait: a key with who typed it and where, the deadline the
// wait was given (a feature's tick, a timeout), or the end of the call (the
// layer is not open). A lost carrier, the BBS's end
// request and a call that came with no time left end the session inside
// the wait (exit 7 or 9) and give no event.
struct DoorEvent {
  enum class Kind { kKey, kDeadline, kEnd };
  Kind kind = Kind::kEnd;
  platform::KeyEvent key;  // kKey only
  bool is_key() const { return kind == Kind::kKey; }
  bool operator==(const DoorEvent&) const = default;
};

class DoorIo {
 public:
  // A line that gives no speed but is plainly a remote call (a handed-over
  // socket, standard input/output) runs at this nominal speed.
  static constexpr std::int32_t kNominalSpeed = 38400;
  // How long a key wait blocks when nothing is due; the wait ends at once
  // when a key, a caller's byte, a hang-up or a termination signal arrives.
  static constexpr std::int64_t kIdleWaitMs = 60'000;

  // A termination request of the host (the BBS's SIGHUP or SIGTERM) ends the
  // call like a lost carrier.
  DoorIo(platform::Host& host, SessionEnding& ending);
  ~DoorIo();
  DoorIo(const DoorIo&) = delete;
  DoorIo& operator=(const DoorIo&) = delete;

  DoorIoState state;

  // Start-up: no multitasker on this host; SHARE counts as loaded, since
  // region locks are always available.
  void DetectEnvironment();

  // False when the line cannot be opened (lastError 2); the layer is open
  // either way. A local session (no line at all) is a request of kind
  // kLocal, speed 0, or port 0 without a handed-over line.
  bool Open(const platform::ConnectionRequest& request, std::int32_t time_left);
  bool Open(int port, std::int32_t speed, std::int32_t time_left);

  void Write(std::string_view text);
  void WriteLine(std::string_view text, int line_ends);
  void WriteRemote(std::string_view text, int line_ends);
  void WriteAnsi(std::string_view text, int line_ends);
  void EraseBack(int n);
  void ClearScreen();
  void ClearToEol();
  void GotoXY(int x, int y);
  // GotoXY for a caller whose cursor is known to stand at (from_x, from_y),
  // nothing having been sent since that moves it otherwise: the caller gets
  // the shortest motion there (a CR, a line feed, a step) instead of the
  // full position.
  void GotoXYFrom(int from_x, int from_y, int x, int y);
  void SetColour(std::uint8_t colour);
  void SetBackground(std::uint8_t background);
  // SetColour for what draws character by character (the chats), with a
  // foreground 0..15 on black: while the caller's terminal is known to show
  // the colour the layer set last (on black, no blink, and nothing sent since
  // that may carry a colour of its own), only the change of foreground goes,
  // and nothing when there is none. Otherwise, and for any other colour, it
  // is SetColour.
  void ChangeForeground(std::uint8_t colour);

  // The one wait for input: the SysOp's key first when both wait (unless
  // localKeyboard is off), then the caller's (unless remoteInput is off or
  // only the SysOp's keys are listened for; a caller's NUL is no key). Every
  // pass runs the watch on time left, carrier and termination, which may
  // end the session; between passes it blocks on the host's waiter (which
  // also decides a lone ESC once its time is up), never spinning, also
  // while keys it may not take wait. A key that waits is given at once,
  // even with the deadline passed; kNoDeadline waits for a key or the end.
  static constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();
  DoorEvent Next(Listen what, std::int64_t deadline_ms);
  // Scroll Lock at the SysOp's keyboard (sound off while it is on), and
  // whether a keyboard that has one is attached (Keyboard::HasScrollLock).
  bool ScrollLock();
  bool HasScrollLock();

  // An edited line from either side; extended keys (arrows, function keys)
  // are dropped, never typed.
  std::string ReadLine(int max_length, bool upper_case);
  void PurgeInput();
  void FlushOutput();

  void ShowFile(std::string_view file_name);
  void ShowFileByBase(std::string_view name);

  // Port primitives: port as the BBS counts it, 0 = no port. With no line
  // open they answer as for port 0.
  bool PortCarrier(int port);
  void PortSendChar(int port, std::uint8_t c);
  void PortSendText(int port, std::string_view text);
  void PortSendLine(int port, std::string_view text);
  void PortSetDtr(int port, bool on);
  bool HangUpModem(int port);

  // The caller's line for a child program that talks to the caller itself
  // (CommPort::LendToChild); nothing without a line that can be lent.
  std::optional<platform::ChildLine> LendLineToChild();
  void ReturnLineFromChild();
  // The descriptors of the caller's line, which the SysOp's programs never get.
  std::vector<int> LineDescriptors() const;

  // The local screen, for what draws on both screens beside the layer (Pane).
  platform::Screen& local_screen() { return host_.screen; }
  // Goes up with every send to the caller: what draws to the caller can tell
  // whether anything else was sent since its own last bytes.
  std::uint64_t remote_sends() const { return remote_sends_; }

  void CheckCarrier();
  void CheckTimeLeft();
  // Flushes and releases the line (unless the carrier is gone) and returns
  // the local colour to 7. Only the first call touches the line.
  void Shutdown();

 private:
  platform::CommPort* Line() const;
  bool Remote() const;
  bool HasLine(int port) const;
  bool LineCarrier();
  void Transmit(std::string_view bytes);
  // A sequence of the layer's own (colour, cursor, clear) to the caller.
  void SendSequence(std::string_view sequence);
  // What goes to the caller may set colours of its own.
  void ColoursOfItsOwn();
  void WriteLocal(std::string_view text);
  void LocalLineEnds(int n);
  void RemoteLineEnds(int n);
  void ShowFile(std::string_view file_name, DisplayKind kind);
  void ShowChunk(const DisplayChunk& chunk, DisplayKind kind, std::string& for_caller);
  void SendShown(std::string& for_caller);
  bool RemoteWaiting();
  void WaitBriefly(std::int64_t max_ms);
  std::optional<platform::KeyEvent> TakeKey(Listen what);
  bool HeldBack(Listen what);
  void Watch();
  void ReleaseLine();
  void CarrierLostEnding();
  void TimeLimitEnding();

  platform::Host& host_;
  SessionEnding& ending_;
  std::unique_ptr<platform::CommPort> line_;
  bool released_ = false;
  bool shut_down_ = false;
  std::uint64_t remote_sends_ = 0;
  // The caller's terminal shows lastForeground on lastBackground exactly as
  // the layer set them.
  bool caller_colour_known_ = false;
  // Bytes with colours of their own (a display file, text sent as it
  // stands) went to the caller since the colour was last set: lastForeground
  // is not what the caller shows, so the next colour names its foreground.
  bool caller_foreground_stale_ = false;
};

}  // namespace vel::doorio
