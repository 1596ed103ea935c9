#include "sysop_console/ConsoleEndpoint.h"

#include <algorithm>

#include "platform/PseudoTerminalChild.h"
#include "sysop_console/ShellRelay.h"

namespace vel::sysop_console {
namespace {

namespace socket = platform::console_socket;

// A console sends keys; more than this per poll is not a person typing.
constexpr std::size_t kMaxReadPerPoll = 16 * 1024;

}  // namespace

ConsoleEndpoint::Opening ConsoleEndpoint::Open(const std::string& path, platform::Screen& screen,
                                               const platform::Clock& clock,
                                               const platform::Termination& termination,
                                               std::function<void()> before_poll) {
  socket::ListenerOpening listening = socket::ListenForConsoles(path, termination);
  if (listening.outcome == socket::Listening::Outcome::kFailed) return Opening{nullptr, listening.problem};
  std::unique_ptr<ConsoleEndpoint> endpoint(new ConsoleEndpoint(path, std::move(listening.listener), screen,
                                                                clock, termination, std::move(before_poll)));
  if (listening.outcome == socket::Listening::Outcome::kHeld) {
    endpoint->waiting_for_holder_ = true;
    endpoint->retry_at_ms_ = clock.MonotonicMs() + kRetryListenMs;
  }
  return Opening{std::move(endpoint), ""};
}

ConsoleEndpoint::ConsoleEndpoint(std::string path, std::unique_ptr<socket::ConsoleListener> listener,
                                 platform::Screen& screen, const platform::Clock& clock,
                                 const platform::Termination& termination, std::function<void()> before_poll)
    : path_(std::move(path)),
      listener_(std::move(listener)),
      listener_handle_(listener_ != nullptr ? listener_->WaitHandle() : -1),
      clock_(clock),
      termination_(termination),
      before_poll_(std::move(before_poll)),
      screen_(screen),
      session_(screen) {}

ConsoleEndpoint::~ConsoleEndpoint() {
  if (on_screen_) screen_.RemoveRenderer(*this);
  connections_.clear();
  listener_.reset();
}

void ConsoleEndpoint::Release() {
  listener_.reset();
  waiting_for_holder_ = false;
  accept_paused_until_ms_.reset();
}

void ConsoleEndpoint::SetStatus(int node, const std::string& caller_name, bool page_waiting) {
  session_.SetStatus(node, caller_name, page_waiting);
  PushAll();
}

void ConsoleEndpoint::SetActivity(const StatusInfo& status) {
  session_.SetActivity(status);
  PushAll();
}

std::vector<int> ConsoleEndpoint::WaitHandles() const {
  std::vector<int> handles;
  if (listener_ != nullptr && !accept_paused_until_ms_) handles.push_back(listener_handle_);
  for (const Connection& connection : connections_) {
    if (connection.console != relaying_) handles.push_back(connection.wait_handle);
  }
  return handles;
}

std::optional<std::int64_t> ConsoleEndpoint::deadline_ms() const {
  std::optional<std::int64_t> earliest = session_.deadline_ms();
  const auto consider = [&earliest](std::int64_t at_ms) {
    if (!earliest || at_ms < *earliest) earliest = at_ms;
  };
  if (waiting_for_holder_) consider(retry_at_ms_);
  if (accept_paused_until_ms_) consider(*accept_paused_until_ms_);
  return earliest;
}

platform::ServedMeanwhile ConsoleEndpoint::Meanwhile() {
  return {[this] { return WaitHandles(); }, [this] { return DueInMs(); },
          [this](std::span<const int> ready) { TakeReady(ready); }};
}

void ConsoleEndpoint::Poll() {
  BeforeLooking();
  std::vector<socket::Watched> watched;
  for (const int handle : WaitHandles()) watched.push_back({handle, true, false});
  const std::vector<socket::Readiness> readiness = socket::WaitOn(watched, 0);
  std::vector<int> ready;
  for (std::size_t i = 0; i < watched.size(); ++i) {
    if (readiness[i].in) ready.push_back(watched[i].fd);
  }
  Take(ready, NewConnections::kLook);
}

std::optional<std::int64_t> ConsoleEndpoint::DueInMs() const {
  const std::optional<std::int64_t> at_ms = deadline_ms();
  if (!at_ms) return std::nullopt;
  return *at_ms - clock_.MonotonicMs();
}

void ConsoleEndpoint::TakeReady(std::span<const int> ready) {
  BeforeLooking();
  Take(ready, NewConnections::kLeaveToTheWait);
}

void ConsoleEndpoint::BeforeLooking() {
  if (before_poll_) before_poll_();
  RetryListening();
  if (accept_paused_until_ms_ && clock_.MonotonicMs() >= *accept_paused_until_ms_)
    accept_paused_until_ms_.reset();
}

void ConsoleEndpoint::Take(std::span<const int> ready, NewConnections new_connections) {
  const auto is_ready = [ready](int handle) {
    return std::find(ready.begin(), ready.end(), handle) != ready.end();
  };
  // Accept adds to the list during the pass: the ones there before are
  // looked at by their places.
  const std::size_t before = connections_.size();
  if (listener_ != nullptr && !accept_paused_until_ms_ && is_ready(listener_handle_)) Accept();
  // The typist is heard first: a keyboard it gives up in this pass is free
  // for a console that attaches and types in the same pass, however much
  // older that console's connection is.
  const std::optional<ConsoleSession::ConsoleId> typist = session_.typist();
  const auto heard_first = [&](const Connection& connection) {
    return connection.console == typist && connection.console != relaying_ &&
           is_ready(connection.wait_handle);
  };
  for (std::size_t i = 0; i < before; ++i) {
    if (heard_first(connections_[i])) Receive(connections_[i]);
  }
  for (std::size_t i = 0; i < before; ++i) {
    const Connection& connection = connections_[i];
    if (connection.console == relaying_) continue;
    const Backlog* backlog = session_.backlog(connection.console);
    // A console catching up after its backlog was dropped is asked for room
    // itself: a wait watches only for input.
    const bool catching_up = session_.behind(connection.console) && backlog != nullptr && backlog->empty();
    if (is_ready(connection.wait_handle) && !heard_first(connection)) Receive(connection);
    if (catching_up && connection.link->WaitToSend(0)) session_.Sent(connection.console, 0);
    Push(connection);
  }
  // A console may send its Attach as it connects, before the door's Hello. A
  // pass that looks for itself takes what a new connection has sent in the
  // pass that accepted it, so that its keys count from the next pass as they
  // would on a terminal; after a wait, the next wait finds its handle ready.
  for (std::size_t added = before; added < connections_.size(); ++added) {
    const Connection& connection = connections_[added];
    if (new_connections == NewConnections::kLook) {
      const socket::Watched watched{connection.wait_handle, true, false};
      if (socket::WaitOn(std::span(&watched, 1), 0).front().in) Receive(connection);
    }
    Push(connection);
  }
  session_.CloseUnanswered(clock_.MonotonicMs());
  CloseFinished();
  FollowScreen();
}

// Never from a renderer's own call (Flush): the screen is going through its
// renderers then.
void ConsoleEndpoint::FollowScreen() {
  const bool wanted = session_.receiving_any();
  if (wanted == on_screen_) return;
  on_screen_ = wanted;
  if (wanted) {
    screen_.AddRenderer(*this);
  } else {
    screen_.RemoveRenderer(*this);
  }
}

bool ConsoleEndpoint::KeyPressed() { return session_.HasKeys(); }

std::uint8_t ConsoleEndpoint::ReadKey() { return session_.TakeCode(); }

std::optional<platform::KeyEvent> ConsoleEndpoint::TakeKeyEvent() { return session_.TakeKeyEvent(); }

void ConsoleEndpoint::Tone(int frequency_hz) {
  session_.Tone(frequency_hz);
  PushAll();
}

platform::ProcessResult ConsoleEndpoint::RunProgramOn(std::uint64_t console,
                                                      const platform::ChildProgram& program,
                                                      const platform::Termination& termination) {
  auto connection = ConnectionOf(console);
  if (connection == connections_.end()) return platform::ProcessResult{false, 0, 5};
  // The wait that brought the key took what the console had sent then; one
  // look at its own handle finds whether it has left since, and such a
  // console is not given the program.
  if (connection->link->WaitToReceive(0)) {
    Receive(*connection);
    CloseFinished();
    connection = ConnectionOf(console);
  }
  if (connection == connections_.end() || !CanRunProgramOn(console))
    return platform::ProcessResult{false, 0, 5};
  // The link stays where it is while the list changes; its console is the
  // relay's until the program ends.
  socket::ConsoleLink& link = *connection->link;
  int dos_error = 0;
  TerminalInfo& terminal = *session_.terminal(console);
  auto child = platform::PseudoTerminalChild::Start(program, {terminal.rows, terminal.columns}, terminal.term,
                                                    dos_error);
  if (!child) return platform::ProcessResult{false, 0, dos_error};
  Backlog& backlog = *session_.backlog(console);
  const std::string& announcement = program.announcement;
  backlog.Append(FrameType::kShellStart,
                 std::span(reinterpret_cast<const std::uint8_t*>(announcement.data()), announcement.size()));
  relaying_ = console;
  session_.SetRelaying(console);
  session_.SetShellRunning(true);
  PushAll();
  // The relay's wait is the one wait of every other console meanwhile: it
  // hands on what it found ready and ends by their next deadline.
  ShellRelay relay(link, *session_.reader(console), backlog, terminal, *child, termination, Meanwhile());
  const bool console_gone = relay.Run().console_gone;
  relaying_.reset();
  session_.SetRelaying(std::nullopt);
  if (console_gone) {
    backlog.Drop();
    session_.Close(console);
  } else {
    const auto code = static_cast<std::uint8_t>(child->exit_code());
    backlog.Append(FrameType::kShellEnd, EncodeByte(code));
  }
  session_.SetShellRunning(false);
  PushAll();
  CloseFinished();
  FollowScreen();
  return platform::ProcessResult{true, child->exit_code(), 0};
}

void ConsoleEndpoint::OnBell() {
  session_.Bell();
  PushAll();
}

void ConsoleEndpoint::Flush() {
  session_.Flush();
  PushAll();
  CloseFinished();
}

void ConsoleEndpoint::RetryListening() {
  if (!waiting_for_holder_ || clock_.MonotonicMs() < retry_at_ms_) return;
  socket::ListenerOpening listening = socket::ListenForConsoles(path_, termination_);
  if (listening.outcome == socket::Listening::Outcome::kListening) {
    listener_ = std::move(listening.listener);
    listener_handle_ = listener_->WaitHandle();
    waiting_for_holder_ = false;
    return;
  }
  retry_at_ms_ = clock_.MonotonicMs() + kRetryListenMs;
}

// One connection for each time the listener was found ready: another one
// queued keeps it readable for the next wait, and no accept finds nothing.
void ConsoleEndpoint::Accept() {
  socket::ConsoleListener::Taken accepted = listener_->Accept();
  if (accepted.outcome == socket::ConsoleListener::Taken::Outcome::kNone) return;
  if (accepted.outcome == socket::ConsoleListener::Taken::Outcome::kOutOfResources) {
    // Out of descriptors or memory: the listener stays readable while the
    // connection waits, so it is left unwatched for a while instead of
    // being asked again at once.
    accept_paused_until_ms_ = clock_.MonotonicMs() + kAcceptPauseMs;
    return;
  }
  // Taken off the queue and closed at once, a connection beyond the
  // bound hears the door has no room rather than waiting unanswered.
  // Only the door's own user's consoles come this far (the listener closes others').
  const auto console = session_.Connect(clock_.MonotonicMs());
  if (!console) return;
  const int wait_handle = accepted.link->WaitHandle();
  connections_.push_back({std::move(accepted.link), wait_handle, *console});
}

std::vector<ConsoleEndpoint::Connection>::iterator ConsoleEndpoint::ConnectionOf(
    ConsoleSession::ConsoleId console) {
  return std::find_if(connections_.begin(), connections_.end(),
                      [console](const Connection& c) { return c.console == console; });
}

void ConsoleEndpoint::Receive(const Connection& connection) {
  std::vector<std::uint8_t> bytes;
  const bool there = connection.link->ReceiveNow(bytes, kMaxReadPerPoll);
  session_.Receive(connection.console, bytes);
  if (!there) session_.Lost(connection.console);
}

void ConsoleEndpoint::Push(const Connection& connection) {
  // The relay of a program running for this console sends what is owed.
  if (connection.console == relaying_) return;
  Backlog* backlog = session_.backlog(connection.console);
  if (backlog == nullptr || backlog->empty()) return;
  const auto sent = connection.link->SendNow(backlog->Unsent());
  if (!sent) {
    backlog->Drop();
    session_.Lost(connection.console);
    return;
  }
  session_.Sent(connection.console, *sent);
}

void ConsoleEndpoint::PushAll() {
  for (const Connection& connection : connections_) Push(connection);
}

void ConsoleEndpoint::CloseFinished() {
  for (const ConsoleSession::ConsoleId console : session_.Finished()) {
    const auto connection = ConnectionOf(console);
    if (connection != connections_.end()) {
      connections_.erase(connection);
    }
    session_.Forget(console);
  }
}

}  // namespace vel::sysop_console
