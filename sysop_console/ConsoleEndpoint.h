#pragma once
// The running door's console socket: consoles connect to it, and each
// connection is carried for the ConsoleSession, which decides everything
// else (the screen published, keys, the keyboard's owner, slow consoles).
// The door never waits for a console: sockets are non-blocking. The endpoint
// is one of the screen's renderers only while a console takes the screen's
// changes, so that the door's output costs nothing more while nobody does.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/RealWaiter.h"
#include "platform/Screen.h"
#include "platform/ServedMeanwhile.h"
#include "platform/Termination.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "sysop_console/ConsoleSession.h"

namespace vel::sysop_console {

class ConsoleEndpoint final : public platform::ScreenRenderer, public platform::WaitableKeyboard {
 public:
  static constexpr std::size_t kMaxConsoles = ConsoleSession::kMaxConsoles;
  static constexpr std::int64_t kAnswerWithinMs = ConsoleSession::kAnswerWithinMs;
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
  // termination: the host's, which the endpoint's socket calls heed. The
  // endpoint adds itself to the screen's renderers and removes itself again.
  static Opening Open(const std::string& path, platform::Screen& screen, const platform::Clock& clock,
                      const platform::Termination& termination, std::function<void()> before_poll = {});
  ~ConsoleEndpoint() override;
  ConsoleEndpoint(const ConsoleEndpoint&) = delete;
  ConsoleEndpoint& operator=(const ConsoleEndpoint&) = delete;

  const std::string& path() const { return path_; }
  bool listening() const { return listener_ != nullptr; }

  // The call is over: the socket is closed and its file removed at once, so
  // the node's next door can take it while this one ends; the consoles
  // attached see the end.
  void Release();

  // What listings and the consoles' title show.
  void SetStatus(int node, const std::string& caller_name, bool page_waiting);
  // What the door is doing, for the consoles that watch.
  void SetActivity(const StatusInfo& status);

  // The descriptors a wait should watch: the listening socket and every console.
  std::vector<int> WaitHandles() const override;
  // Takes new connections and what the consoles sent, and sends what they
  // are owed, without waiting: one look of its own at every handle, for a
  // caller that has not waited on them.
  void Poll() override;
  // The same after a wait that looked: the listener is asked for a
  // connection and a console for what it sent only when the wait found its
  // handle ready.
  void TakeReady(std::span<const int> ready) override;
  // The next retry for the socket, the end of a pause in accepting, or when a
  // connection that has said nothing is to be closed.
  std::optional<std::int64_t> deadline_ms() const override;
  // The consoles served by another wait while the door blocks on a program
  // (a program's relay, the wait for a child's end): that wait watches
  // WaitHandles, ends by deadline_ms and hands on what it found ready.
  platform::ServedMeanwhile Meanwhile();

  // Keys from the console that types, as taken in by the last Poll or wait:
  // asking looks at no socket. Each key's event names the console it was
  // typed at (its number, from 1).
  bool KeyPressed() override;
  std::uint8_t ReadKey() override;
  std::optional<platform::KeyEvent> TakeKeyEvent() override;
  bool ScrollLock() override { return session_.scroll_lock(); }
  // Only an attached console has a Scroll Lock to tell of.
  bool HasScrollLock() override { return attached_count() > 0; }

  // The door's speaker, sounded on every attached console.
  void Tone(int frequency_hz);

  std::size_t attached_count() const { return session_.attached_count(); }

  // That console is attached and has told what its terminal is, so a
  // program can be shown there (ALT-J's shell pressed at it).
  bool CanRunProgramOn(std::uint64_t console) const { return session_.CanRunProgramOn(console); }
  // Runs the program on a pseudo-terminal of its own, shown on that console
  // and on no other, and waits for it; the announcement is shown there
  // first. Not started (5) when that console cannot show it (it has gone,
  // or never sent its terminal's size).
  platform::ProcessResult RunProgramOn(std::uint64_t console, const platform::ChildProgram& program,
                                       const platform::Termination& termination);

  // ScreenRenderer: the published screen follows the door's own.
  void OnRowsChanged(int top, int bottom) override { session_.RowsChanged(top, bottom); }
  void OnCursorChanged() override { session_.CursorChanged(); }
  void OnBlinkChanged(bool) override { session_.CursorChanged(); }
  void OnBell() override;
  void Flush() override;

 private:
  struct Connection {
    std::unique_ptr<platform::console_socket::ConsoleLink> link;
    // The link's, which stays the same: every pass and every wait uses it.
    int wait_handle = -1;
    ConsoleSession::ConsoleId console = 0;
  };

  ConsoleEndpoint(std::string path, std::unique_ptr<platform::console_socket::ConsoleListener> listener,
                  platform::Screen& screen, const platform::Clock& clock,
                  const platform::Termination& termination, std::function<void()> before_poll);
  // On the screen's renderers while a console takes its changes, off them otherwise.
  void FollowScreen();
  // Milliseconds until deadline_ms (0 or less: due now).
  std::optional<std::int64_t> DueInMs() const;
  void BeforeLooking();
  // What a connection accepted in this pass has sent: looked at at once by a
  // pass that looks for itself, else left for the next wait to find.
  enum class NewConnections { kLook, kLeaveToTheWait };
  void Take(std::span<const int> ready, NewConnections new_connections);
  std::vector<Connection>::iterator ConnectionOf(ConsoleSession::ConsoleId console);
  void RetryListening();
  void Accept();
  void Receive(const Connection& connection);
  void Push(const Connection& connection);
  void PushAll();
  void CloseFinished();

  std::string path_;
  std::unique_ptr<platform::console_socket::ConsoleListener> listener_;  // null while not listening
  int listener_handle_ = -1;  // the listener's, which stays the same
  bool waiting_for_holder_ = false;
  std::int64_t retry_at_ms_ = 0;
  std::optional<std::int64_t> accept_paused_until_ms_;
  const platform::Clock& clock_;
  const platform::Termination& termination_;
  std::function<void()> before_poll_;
  platform::Screen& screen_;
  bool on_screen_ = false;
  ConsoleSession session_;
  std::vector<Connection> connections_;
  // The console a program runs for: its socket is the program's relay's.
  std::optional<ConsoleSession::ConsoleId> relaying_;
};

}  // namespace vel::sysop_console
