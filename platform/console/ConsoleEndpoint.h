#pragma once
// The running door's side of the attachable console: a listening socket
// that consoles connect to, the screen published to each attached console as
// runs of changed cells, their keys queued as the SysOp's, and the speaker's
// tones passed on so a page sounds where the SysOp is.
//
// The door never waits for a console: sockets are non-blocking, and a
// console that lets too much output pile up is dropped.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/RealWaiter.h"
#include "platform/Screen.h"
#include "platform/Termination.h"
#include "platform/console/ConsoleProtocol.h"
#include "platform/console/ConsoleSocket.h"

namespace vel::platform::console {

class ConsoleEndpoint final : public ScreenRenderer, public WaitableKeyboard {
 public:
  // Output a console may leave unread before it is dropped.
  static constexpr std::size_t kMaxPendingBytes = 256 * 1024;

  // Consoles connected at once, attached or not yet; more are turned away.
  static constexpr std::size_t kMaxConsoles = 8;
  // A connection that has not asked to attach or for a listing by then is closed.
  static constexpr std::int64_t kAnswerWithinMs = 5000;
  // While another running door holds the socket, it is tried again this often.
  static constexpr std::int64_t kRetryListenMs = 1000;
  // Out of descriptors, new connections are left waiting this long.
  static constexpr std::int64_t kAcceptPauseMs = 1000;

  struct Opening {
    std::unique_ptr<ConsoleEndpoint> endpoint;  // null when no socket can be made at path
    std::string problem;                        // then why
  };
  // An endpoint listening at path, or, while another running door holds the
  // socket there, one that takes it over once that door has let it go. The
  // directory must be there (PrepareSocketDirectory). before_poll runs
  // before the consoles are asked for keys (the host shows the screen there,
  // so that what a key answers is on view).
  static Opening Open(const std::string& path, const Screen& screen, const Clock& clock,
                      std::function<void()> before_poll = {});
  ~ConsoleEndpoint() override;
  ConsoleEndpoint(const ConsoleEndpoint&) = delete;
  ConsoleEndpoint& operator=(const ConsoleEndpoint&) = delete;

  const std::string& path() const { return path_; }
  bool listening() const { return listener_.fd >= 0; }

  // The call is over: the socket is closed and its file removed at once, so
  // the node's next door can take it while this one ends; the consoles
  // attached see the end.
  void Release();

  // What listings and the consoles' title show.
  void SetStatus(int node, const std::string& caller_name, bool page_waiting);

  // The descriptors a wait should watch: the listening socket and every console.
  std::vector<int> WaitHandles() const override;
  // Accepts new consoles and takes what they sent, without waiting.
  void Poll() override;
  // The next retry for the socket, the end of a pause in accepting, or when a
  // connection that has said nothing is to be closed.
  std::optional<std::int64_t> deadline_ms() const override;

  // Keys from the console that types; asking also takes in what the
  // consoles sent, as a terminal keyboard does. Each key's event names the
  // console it was typed at (its number, from 1).
  bool KeyPressed() override;
  std::uint8_t ReadKey() override;
  std::optional<KeyEvent> TakeKeyEvent() override;
  bool ScrollLock() override { return scroll_lock_; }

  // The door's speaker, sounded on every attached console.
  void Tone(int frequency_hz);

  std::size_t attached_count() const;

  // That console is attached and has told what its terminal is, so a
  // program can be shown there (ALT-J's shell pressed at it).
  bool CanRunProgramOn(std::uint64_t console) const;
  // Runs the program on a pseudo-terminal of its own, shown on that console
  // and on no other, and waits for it; the announcement is shown there
  // first. Not started (5) when that console cannot show it (it has gone,
  // or never sent its terminal's size).
  ProcessResult RunProgramOn(std::uint64_t console, const ChildProgram& program, const Termination& termination);

  // ScreenRenderer: the published screen follows the door's own.
  void OnRowsChanged(int top, int bottom) override;
  void OnCursorChanged() override { cursor_dirty_ = true; }
  void OnBlinkChanged(bool) override { cursor_dirty_ = true; }
  void OnBell() override;
  void Flush() override;

 private:
  struct Client {
    int fd = -1;
    FrameReader reader;
    std::vector<std::uint8_t> pending;
    bool attached = false;
    bool closing = false;  // a query answered: closed once its Hello is out
    std::uint64_t order = 0;  // from 1, never reused: the source its keys name
    std::int64_t connected_ms = 0;
    std::optional<TerminalInfo> terminal;  // it can show a program
  };

  ConsoleEndpoint(std::string path, BoundSocket listener, const Screen& screen, const Clock& clock,
                  std::function<void()> before_poll);
  void RetryListening();
  void Accept();
  void CloseUnanswered();
  void Receive(Client& client);
  void Handle(Client& client, const Frame& frame);
  void Attach(Client& client);
  void SendHello(Client& client);
  void TellShellRunning(bool running);
  void SendAll(FrameType type, std::span<const std::uint8_t> payload);
  void Queue(Client& client, FrameType type, std::span<const std::uint8_t> payload);
  void Push(Client& client);
  void AppendChangedCells(std::vector<std::uint8_t>& frames, bool everything);
  void AppendCursor(std::vector<std::uint8_t>& frames) const;
  void PassKeyboard();
  void DropClosed();
  Client* Find(std::uint64_t console) const;

  std::string path_;
  BoundSocket listener_;
  bool waiting_for_holder_ = false;
  std::int64_t retry_at_ms_ = 0;
  std::optional<std::int64_t> accept_paused_until_ms_;
  const Screen& screen_;
  const Clock& clock_;
  std::function<void()> before_poll_;
  std::vector<std::unique_ptr<Client>> clients_;
  // The console a program runs for: its socket is the program's relay's.
  Client* relaying_ = nullptr;
  std::uint64_t next_order_ = 1;
  Client* typist_ = nullptr;
  struct TypedKey {
    std::uint8_t code = 0;
    std::uint64_t console = 0;
  };
  std::deque<TypedKey> keys_;
  bool scroll_lock_ = false;
  HelloInfo status_;
  std::array<Cell, kScreenWidth * kScreenHeight> published_{};
  bool rows_dirty_ = false;
  bool cursor_dirty_ = false;
};

}  // namespace vel::platform::console
