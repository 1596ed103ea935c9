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

#include "platform/Process.h"
#include "platform/RealWaiter.h"
#include "platform/Screen.h"
#include "platform/Termination.h"
#include "platform/console/ConsoleProtocol.h"

namespace vel::platform::console {

class ConsoleEndpoint final : public ScreenRenderer, public WaitableKeyboard {
 public:
  // Output a console may leave unread before it is dropped.
  static constexpr std::size_t kMaxPendingBytes = 256 * 1024;

  // nullptr when the socket cannot be made (another running door holds it,
  // the path is too long or not writable). before_poll runs before the
  // consoles are asked for keys (the host shows the screen there, so that
  // what a key answers is on view).
  static std::unique_ptr<ConsoleEndpoint> Open(const std::string& path, const Screen& screen,
                                               std::function<void()> before_poll = {});
  ~ConsoleEndpoint() override;
  ConsoleEndpoint(const ConsoleEndpoint&) = delete;
  ConsoleEndpoint& operator=(const ConsoleEndpoint&) = delete;

  const std::string& path() const { return path_; }

  // What listings and the consoles' title show.
  void SetStatus(int node, const std::string& caller_name, bool page_waiting);

  // The descriptors a wait should watch: the listening socket and every console.
  std::vector<int> WaitHandles() const override;
  // Accepts new consoles and takes what they sent, without waiting.
  void Poll() override;
  std::optional<std::int64_t> deadline_ms() const override { return std::nullopt; }

  // Keys from the console that types; asking also takes in what the
  // consoles sent, as a terminal keyboard does.
  bool KeyPressed() override;
  std::uint8_t ReadKey() override;
  bool ScrollLock() override { return scroll_lock_; }

  // The door's speaker, sounded on every attached console.
  void Tone(int frequency_hz);

  std::size_t attached_count() const;

  // The console that types has told what its terminal is, so a program can
  // be shown there (ALT-J's shell for a door without a terminal of its own).
  bool TypistCanRunProgram() const;
  // Runs the program on a pseudo-terminal of its own, shown on the console
  // that types and on no other, and waits for it; the announcement is shown
  // there first. Not started (5) when no such console is attached.
  ProcessResult RunProgramOnTypist(const ChildProgram& program, const Termination& termination);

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
    std::uint64_t order = 0;
    std::optional<TerminalInfo> terminal;  // it can show a program
  };

  ConsoleEndpoint(std::string path, int listen_fd, const Screen& screen, std::function<void()> before_poll);
  void Accept();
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

  std::string path_;
  int listen_fd_;
  const Screen& screen_;
  std::function<void()> before_poll_;
  std::vector<std::unique_ptr<Client>> clients_;
  // The console a program runs for: its socket is the program's relay's.
  Client* relaying_ = nullptr;
  std::uint64_t next_order_ = 0;
  Client* typist_ = nullptr;
  std::deque<std::uint8_t> keys_;
  bool scroll_lock_ = false;
  HelloInfo status_;
  std::array<Cell, kScreenWidth * kScreenHeight> published_{};
  bool rows_dirty_ = false;
  bool cursor_dirty_ = false;
};

}  // namespace vel::platform::console
