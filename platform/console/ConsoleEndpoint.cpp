#include "platform/console/ConsoleEndpoint.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/PseudoTerminalChild.h"
#include "platform/SystemCalls.h"
#include "platform/console/ConsoleSocket.h"
#include "platform/console/ShellRelay.h"

namespace vel::platform::console {
namespace {

// A console sends keys; more than this per poll is not a person typing.
constexpr std::size_t kMaxReadPerPoll = 16 * 1024;

}  // namespace

ConsoleEndpoint::Opening ConsoleEndpoint::Open(const std::string& path, const Screen& screen, const Clock& clock,
                                               std::function<void()> before_poll) {
  Listening listening = ListenAt(path);
  if (listening.outcome == Listening::Outcome::kFailed) return Opening{nullptr, listening.problem};
  std::unique_ptr<ConsoleEndpoint> endpoint(
      new ConsoleEndpoint(path, listening.socket, screen, clock, std::move(before_poll)));
  if (listening.outcome == Listening::Outcome::kHeld) {
    endpoint->waiting_for_holder_ = true;
    endpoint->retry_at_ms_ = clock.MonotonicMs() + kRetryListenMs;
  }
  return Opening{std::move(endpoint), ""};
}

ConsoleEndpoint::ConsoleEndpoint(std::string path, BoundSocket listener, const Screen& screen, const Clock& clock,
                                 std::function<void()> before_poll)
    : path_(std::move(path)),
      listener_(listener),
      screen_(screen),
      clock_(clock),
      before_poll_(std::move(before_poll)) {
  // Nothing was sent yet: the first frame of every console is the whole screen.
  published_.fill(Cell{0, 0});
}

ConsoleEndpoint::~ConsoleEndpoint() {
  for (auto& client : clients_) CloseDescriptor(client->fd);
  CloseListening(path_, listener_);
}

void ConsoleEndpoint::Release() {
  CloseListening(path_, listener_);
  waiting_for_holder_ = false;
  accept_paused_until_ms_.reset();
}

void ConsoleEndpoint::SetStatus(int node, const std::string& caller_name, bool page_waiting) {
  // Compared before the fields are overwritten, so a caller may repeat the same status without a
  // Hello going out each time.
  const bool changed =
      status_.node != node || status_.caller_name != caller_name || status_.page_waiting != page_waiting;
  status_.node = static_cast<std::uint16_t>(node);
  status_.caller_name = caller_name;
  status_.page_waiting = page_waiting;
  if (!changed) return;
  for (auto& client : clients_) {
    if (client->attached) SendHello(*client);
  }
}

std::vector<int> ConsoleEndpoint::WaitHandles() const {
  std::vector<int> handles;
  if (listener_.fd >= 0 && !accept_paused_until_ms_) handles.push_back(listener_.fd);
  for (const auto& client : clients_) {
    if (client.get() != relaying_) handles.push_back(client->fd);
  }
  return handles;
}

std::optional<std::int64_t> ConsoleEndpoint::deadline_ms() const {
  std::optional<std::int64_t> earliest;
  const auto consider = [&earliest](std::int64_t at_ms) {
    if (!earliest || at_ms < *earliest) earliest = at_ms;
  };
  if (waiting_for_holder_) consider(retry_at_ms_);
  if (accept_paused_until_ms_) consider(*accept_paused_until_ms_);
  for (const auto& client : clients_) {
    if (!client->attached) consider(client->connected_ms + kAnswerWithinMs);
  }
  return earliest;
}

void ConsoleEndpoint::Poll() {
  if (before_poll_) before_poll_();
  RetryListening();
  Accept();
  for (auto& client : clients_) {
    if (client.get() == relaying_) continue;
    if (!client->closing) Receive(*client);
    if (!client->pending.empty()) Push(*client);
  }
  CloseUnanswered();
  DropClosed();
}

bool ConsoleEndpoint::KeyPressed() {
  if (keys_.empty()) Poll();
  return !keys_.empty();
}

std::uint8_t ConsoleEndpoint::ReadKey() {
  if (keys_.empty()) Poll();
  if (keys_.empty()) return 0;
  const std::uint8_t key = keys_.front().code;
  keys_.pop_front();
  return key;
}

std::optional<KeyEvent> ConsoleEndpoint::TakeKeyEvent() {
  if (!KeyPressed()) return std::nullopt;
  const TypedKey first = keys_.front();
  keys_.pop_front();
  const KeySource source{first.console};
  if (first.code != 0) return KeyEvent{KeySide::kLocal, false, first.code, source};
  // The scan code belongs to the console that sent the 0, or the 0 was no key.
  if (!KeyPressed() || keys_.front().console != first.console) return std::nullopt;
  const std::uint8_t scan_code = keys_.front().code;
  keys_.pop_front();
  if (scan_code == 0) return std::nullopt;
  return KeyEvent{KeySide::kLocal, true, scan_code, source};
}

void ConsoleEndpoint::Tone(int frequency_hz) {
  // The low byte goes first: 440 Hz is 0x01B8 and travels as B8 01.
  std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(frequency_hz & 0xFF),
                                    static_cast<std::uint8_t>((frequency_hz >> 8) & 0xFF)};
  SendAll(FrameType::kTone, payload);
}

std::size_t ConsoleEndpoint::attached_count() const {
  return static_cast<std::size_t>(std::count_if(clients_.begin(), clients_.end(),
                                                [](const auto& c) { return c->attached && !c->closing; }));
}

ConsoleEndpoint::Client* ConsoleEndpoint::Find(std::uint64_t console) const {
  for (const auto& client : clients_) {
    if (client->order == console) return client.get();
  }
  return nullptr;
}

bool ConsoleEndpoint::CanRunProgramOn(std::uint64_t console) const {
  const Client* client = Find(console);
  return client != nullptr && client->attached && !client->closing && client->terminal.has_value();
}

ProcessResult ConsoleEndpoint::RunProgramOn(std::uint64_t console, const ChildProgram& program,
                                            const Termination& termination) {
  Poll();  // a console that left meanwhile is not given the program
  if (!CanRunProgramOn(console)) return ProcessResult{false, 0, 5};
  Client& client = *Find(console);
  int dos_error = 0;
  const TerminalInfo& terminal = *client.terminal;
  auto child = PseudoTerminalChild::Start(program, {terminal.rows, terminal.columns}, terminal.term, dos_error);
  if (!child) return ProcessResult{false, 0, dos_error};
  const std::string& announcement = program.announcement;
  Queue(client, FrameType::kShellStart,
        std::span(reinterpret_cast<const std::uint8_t*>(announcement.data()), announcement.size()));
  relaying_ = &client;
  TellShellRunning(true);
  ShellRelay relay(client.fd, client.reader, client.pending, *client.terminal, *child, termination,
                   ShellRelay::Others{[this] { return WaitHandles(); }, [this] { Poll(); }});
  const bool console_gone = relay.Run().console_gone;
  relaying_ = nullptr;
  TellShellRunning(false);
  if (console_gone) {
    client.closing = true;
    client.pending.clear();
  } else {
    const auto code = static_cast<std::uint8_t>(child->exit_code());
    Queue(client, FrameType::kShellEnd, std::span(&code, 1));
  }
  DropClosed();
  return ProcessResult{true, child->exit_code(), 0};
}

void ConsoleEndpoint::TellShellRunning(bool running) {
  status_.shell_running = running;
  for (auto& client : clients_) {
    if (client->attached) SendHello(*client);
  }
}

// The row range is not needed: Flush finds the changed cells by comparing the whole screen with
// published_.
void ConsoleEndpoint::OnRowsChanged(int, int) { rows_dirty_ = true; }

void ConsoleEndpoint::OnBell() { SendAll(FrameType::kBell, {}); }

// The frames are built once and copied to each attached console, which works because published_
// describes what all of them have been sent. A cursor frame goes along even when only cells
// changed.
void ConsoleEndpoint::Flush() {
  if (!rows_dirty_ && !cursor_dirty_) return;
  std::vector<std::uint8_t> frames;
  if (rows_dirty_) AppendChangedCells(frames, false);
  AppendCursor(frames);
  rows_dirty_ = cursor_dirty_ = false;
  if (frames.empty()) return;
  for (auto& client : clients_) {
    if (!client->attached || client->closing) continue;
    client->pending.insert(client->pending.end(), frames.begin(), frames.end());
    Push(*client);
  }
  DropClosed();
}

void ConsoleEndpoint::RetryListening() {
  if (!waiting_for_holder_ || clock_.MonotonicMs() < retry_at_ms_) return;
  const Listening listening = ListenAt(path_);
  if (listening.outcome == Listening::Outcome::kListening) {
    listener_ = listening.socket;
    waiting_for_holder_ = false;
    return;
  }
  retry_at_ms_ = clock_.MonotonicMs() + kRetryListenMs;
}

void ConsoleEndpoint::Accept() {
  if (accept_paused_until_ms_) {
    if (clock_.MonotonicMs() < *accept_paused_until_ms_) return;
    accept_paused_until_ms_.reset();
  }
  if (listener_.fd < 0) return;
  for (;;) {
    const auto accepted = UnlessWouldBlock([&] { return accept4(listener_.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); });
    if (!accepted) return;
    const int fd = *accepted;
    if (fd < 0) {
      if (errno == ECONNABORTED) continue;
      // Out of descriptors or memory: the listener stays readable while the
      // connection waits, so it is left unwatched for a while instead of
      // being asked again at once.
      accept_paused_until_ms_ = clock_.MonotonicMs() + kAcceptPauseMs;
      return;
    }
    // Taken off the queue and closed at once, a connection beyond the
    // bound hears the door has no room rather than waiting unanswered.
    if (!PeerIsTrusted(fd) || clients_.size() >= kMaxConsoles) {
      CloseDescriptor(fd);
      continue;
    }
    auto client = std::make_unique<Client>();
    client->fd = fd;
    client->order = next_order_++;
    client->connected_ms = clock_.MonotonicMs();
    SendHello(*client);
    clients_.push_back(std::move(client));
  }
}

void ConsoleEndpoint::CloseUnanswered() {
  const std::int64_t now_ms = clock_.MonotonicMs();
  for (auto& client : clients_) {
    if (client->attached || client.get() == relaying_ || now_ms < client->connected_ms + kAnswerWithinMs) continue;
    // A listing's Hello that was never read goes too.
    client->closing = true;
    client->pending.clear();
  }
}

void ConsoleEndpoint::Receive(Client& client) {
  const bool there = ReceiveFrames(client.fd, client.reader, kMaxReadPerPoll);
  // Whole frames are handled before a lost connection is acted on, so keys sent just before a
  // console left still count. Returning on closing also skips the clearing below, which would
  // discard a Hello not yet sent.
  while (auto frame = client.reader.Next()) {
    Handle(client, *frame);
    if (client.closing) return;
  }
  // A console that went, or whose stream no longer makes sense, ends alone.
  if (!there || !client.reader.Feed({})) {
    client.closing = true;
    client.pending.clear();
  }
}

void ConsoleEndpoint::Handle(Client& client, const Frame& frame) {
  switch (frame.type) {
    case FrameType::kAttach:
      if (DecodeVersion(frame.payload) != kConsoleProtocolVersion) {
        client.closing = true;
        return;
      }
      Attach(client);
      return;
    case FrameType::kQuery:
      // The Hello went out on accept; a listing needs nothing more.
      client.closing = true;
      return;
    case FrameType::kKeys:
      if (&client == typist_) {
        for (const std::uint8_t code : frame.payload) keys_.push_back({code, client.order});
      }
      return;
    case FrameType::kScrollLock:
      if (&client == typist_ && !frame.payload.empty()) scroll_lock_ = frame.payload[0] != 0;
      return;
    case FrameType::kTakeKeyboard:
      if (client.attached && typist_ != &client) {
        typist_ = &client;
        for (auto& other : clients_) {
          if (other->attached) SendHello(*other);
        }
      }
      return;
    case FrameType::kDetach:
      client.closing = true;
      client.pending.clear();
      return;
    case FrameType::kTerminal:
      if (auto terminal = DecodeTerminal(frame.payload)) client.terminal = *terminal;
      return;
    case FrameType::kShellInput:
      // Typed as a program ended, before the console heard of it.
      return;
    default:
      // Frames only a door sends are nonsense from a console.
      client.closing = true;
      client.pending.clear();
      return;
  }
}

void ConsoleEndpoint::Attach(Client& client) {
  if (client.attached) return;
  client.attached = true;
  // Set before SendHello, so the first console's Hello already says that it has the keyboard.
  if (typist_ == nullptr) typist_ = &client;
  SendHello(client);
  std::vector<std::uint8_t> frames;
  // The whole screen for this console; the others already have it.
  std::array<Cell, kScreenWidth* kScreenHeight> saved = published_;
  published_.fill(Cell{0, 0});
  AppendChangedCells(frames, true);
  // AppendChangedCells has just marked the current screen as published. Without the old copy back,
  // a cell changed since the last Flush would look already sent and the other consoles would never
  // get it.
  published_ = saved;
  AppendCursor(frames);
  client.pending.insert(client.pending.end(), frames.begin(), frames.end());
  Push(client);
}

void ConsoleEndpoint::SendHello(Client& client) {
  // A copy, because has_keyboard differs per console while status_ is shared.
  HelloInfo hello = status_;
  hello.has_keyboard = &client == typist_;
  Queue(client, FrameType::kHello, EncodeHello(hello));
}

void ConsoleEndpoint::SendAll(FrameType type, std::span<const std::uint8_t> payload) {
  for (auto& client : clients_) {
    if (client->attached && !client->closing) Queue(*client, type, payload);
  }
  // This erases clients, so SendAll must not be called from a loop over clients_; code running
  // under Poll's loop uses Queue.
  DropClosed();
}

void ConsoleEndpoint::Queue(Client& client, FrameType type, std::span<const std::uint8_t> payload) {
  AppendFrame(client.pending, type, payload);
  Push(client);
}

void ConsoleEndpoint::Push(Client& client) {
  // The relay of a program running for this console sends what is queued.
  if (&client == relaying_) return;
  if (!SendPending(client.fd, client.pending)) {
    client.closing = true;
    client.pending.clear();
    return;
  }
  // What the socket did not take counts against the limit: 262144 bytes may wait, one more ends
  // the console.
  if (client.pending.size() > kMaxPendingBytes) {
    // A console that stopped reading is not waited for.
    client.closing = true;
    client.pending.clear();
  }
}

// Appends one frame per run of cells: row, first column, then character and attribute for each
// cell, so a run of four takes 10 payload bytes. Each cell sent is also recorded in published_, so
// a second call on an unchanged screen adds nothing unless everything is set.
void ConsoleEndpoint::AppendChangedCells(std::vector<std::uint8_t>& frames, bool everything) {
  std::vector<std::uint8_t> payload;
  for (int y = 1; y <= kScreenHeight; ++y) {
    int x = 1;
    while (x <= kScreenWidth) {
      const auto index = [](int cx, int cy) {
        return static_cast<std::size_t>((cy - 1) * kScreenWidth + (cx - 1));
      };
      if (!everything && screen_.At(x, y) == published_[index(x, y)]) {
        ++x;
        continue;
      }
      // A run of changed cells; short unchanged gaps are sent along, which
      // costs less than a new frame header.
      const int start = x;
      int end = x;
      int gap = 0;
      // end moves only on a changed cell, so trailing unchanged ones are left out. Changes in
      // columns 10 and 13 make one run, 10 to 13, as the gap reaches just 2. With 10 and 14 the
      // gap reaches 3 at column 13, the run ends at 10, and 14 opens another.
      for (int cx = x; cx <= kScreenWidth; ++cx) {
        if (everything || !(screen_.At(cx, y) == published_[index(cx, y)])) {
          end = cx;
          gap = 0;
        } else if (++gap > 2) {
          break;
        }
      }
      payload.assign({static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(start)});
      for (int cx = start; cx <= end; ++cx) {
        const Cell cell = screen_.At(cx, y);
        payload.push_back(cell.ch);
        payload.push_back(cell.attr);
        published_[index(cx, y)] = cell;
      }
      AppendFrame(frames, FrameType::kCells, payload);
      x = end + 1;
    }
  }
}

void ConsoleEndpoint::AppendCursor(std::vector<std::uint8_t>& frames) const {
  const std::uint8_t payload[] = {static_cast<std::uint8_t>(screen_.cursor_x()),
                                  static_cast<std::uint8_t>(screen_.cursor_y()),
                                  static_cast<std::uint8_t>(screen_.cursor_visible() ? 1 : 0),
                                  static_cast<std::uint8_t>(screen_.blink() ? 1 : 0)};
  AppendFrame(frames, FrameType::kCursor, payload);
}

// Picks the attached console that was accepted first, by its order number, or nobody when none is
// left. Only the new typist needs a Hello, as the old one is gone.
void ConsoleEndpoint::PassKeyboard() {
  Client* next = nullptr;
  for (auto& client : clients_) {
    if (client->attached && !client->closing && (next == nullptr || client->order < next->order))
      next = client.get();
  }
  typist_ = next;
  if (typist_ != nullptr) SendHello(*typist_);
}

void ConsoleEndpoint::DropClosed() {
  bool typist_gone = false;
  for (auto it = clients_.begin(); it != clients_.end();) {
    Client& client = **it;
    // A query's Hello goes out before its socket closes.
    if (client.closing && (client.pending.empty() || client.attached)) {
      // Noted before the erase frees the client; typist_ dangles from then until it is reset after
      // the loop.
      if (&client == typist_) typist_gone = true;
      CloseDescriptor(client.fd);
      it = clients_.erase(it);
    } else {
      ++it;
    }
  }
  if (typist_gone) {
    typist_ = nullptr;
    // The lock state belonged to the console that left, so the next typist starts with it off.
    scroll_lock_ = false;
    PassKeyboard();
  }
}

}  // namespace vel::platform::console
