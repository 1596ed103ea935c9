#include "sysop_console/ConsoleSession.h"

#include <algorithm>

namespace vel::sysop_console {
namespace {

using platform::Cell;
using platform::kScreenHeight;
using platform::kScreenWidth;

std::size_t IndexOf(int x, int y) { return static_cast<std::size_t>((y - 1) * kScreenWidth + (x - 1)); }

}  // namespace

ConsoleSession::ConsoleSession(const platform::Screen& screen) : screen_(screen) {}

std::optional<ConsoleSession::ConsoleId> ConsoleSession::Connect(std::int64_t now_ms) {
  if (consoles_.size() >= kMaxConsoles) return std::nullopt;
  auto console = std::make_unique<Console>();
  console->id = next_id_++;
  console->connected_ms = now_ms;
  SendHello(*console);
  consoles_.push_back(std::move(console));
  return consoles_.back()->id;
}

void ConsoleSession::Receive(ConsoleId id, std::span<const std::uint8_t> bytes) {
  Console* console = Find(id);
  if (console == nullptr || console->closing) return;
  const bool whole = console->reader.Feed(bytes);
  while (auto frame = console->reader.Next()) {
    Handle(*console, *frame);
    if (console->closing) return;
  }
  // A stream that no longer makes sense ends that console alone.
  if (!whole || !console->reader.Feed({})) CloseConsole(id);
}

void ConsoleSession::Lost(ConsoleId id) { CloseConsole(id); }

void ConsoleSession::CloseUnanswered(std::int64_t now_ms) {
  for (auto& console : consoles_) {
    if (console->attached || console->watching || console->closing || console->id == relaying_ ||
        now_ms < console->connected_ms + kAnswerWithinMs)
      continue;
    // A listing's Hello that was never read goes too.
    console->backlog.Drop();
    CloseConsole(console->id);
  }
}

std::optional<std::int64_t> ConsoleSession::deadline_ms() const {
  std::optional<std::int64_t> earliest;
  for (const auto& console : consoles_) {
    if (console->attached || console->watching || console->closing) continue;
    const std::int64_t at_ms = console->connected_ms + kAnswerWithinMs;
    if (!earliest || at_ms < *earliest) earliest = at_ms;
  }
  return earliest;
}

Backlog* ConsoleSession::backlog(ConsoleId id) {
  Console* console = Find(id);
  return console != nullptr ? &console->backlog : nullptr;
}

void ConsoleSession::Sent(ConsoleId id, std::size_t n) {
  Console* console = Find(id);
  if (console == nullptr) return;
  console->backlog.Sent(n);
  if (console->behind && console->backlog.empty() && !console->closing) {
    console->behind = false;
    SendEverything(*console);
  }
}

bool ConsoleSession::receiving_any() const {
  return std::any_of(consoles_.begin(), consoles_.end(), [this](const auto& c) { return Receiving(*c); });
}

bool ConsoleSession::behind(ConsoleId id) const {
  const Console* console = Find(id);
  return console != nullptr && console->behind;
}

std::vector<ConsoleSession::ConsoleId> ConsoleSession::Finished() const {
  std::vector<ConsoleId> finished;
  for (const auto& console : consoles_) {
    // A listing's Hello goes out before its connection closes.
    if (console->closing && (console->attached || console->backlog.empty())) finished.push_back(console->id);
  }
  return finished;
}

void ConsoleSession::Forget(ConsoleId id) {
  CloseConsole(id);
  std::erase_if(consoles_, [id](const auto& console) { return console->id == id; });
}

std::vector<ConsoleSession::ConsoleId> ConsoleSession::consoles() const {
  std::vector<ConsoleId> ids;
  for (const auto& console : consoles_) ids.push_back(console->id);
  return ids;
}

std::size_t ConsoleSession::attached_count() const {
  return static_cast<std::size_t>(std::count_if(consoles_.begin(), consoles_.end(),
                                                [](const auto& c) { return c->attached && !c->closing; }));
}

void ConsoleSession::SetStatus(int node, const std::string& caller_name, bool page_waiting) {
  const bool changed =
      status_.node != node || status_.caller_name != caller_name || status_.page_waiting != page_waiting;
  status_.node = static_cast<std::uint16_t>(node);
  status_.caller_name = caller_name;
  status_.page_waiting = page_waiting;
  if (changed) HelloToAttached();
}

void ConsoleSession::SetShellRunning(bool running) {
  status_.shell_running = running;
  HelloToAttached();
}

void ConsoleSession::SetActivity(const StatusInfo& status) {
  if (status == activity_) return;
  activity_ = status;
  const auto payload = EncodeStatus(activity_);
  for (auto& console : consoles_) {
    if (console->watching && Told(*console)) Queue(*console, FrameType::kStatus, payload);
  }
}

void ConsoleSession::RowsChanged(int top, int bottom) {
  top = std::clamp(top, 1, kScreenHeight);
  bottom = std::clamp(bottom, top, kScreenHeight);
  if (!damaged_rows_) {
    damaged_rows_ = {top, bottom};
  } else {
    damaged_rows_ = {std::min(damaged_rows_->first, top), std::max(damaged_rows_->second, bottom)};
  }
}

void ConsoleSession::Flush() {
  if (!damaged_rows_ && !cursor_dirty_) return;
  // With nobody to send them to, the changes are not kept: the first console
  // to attach or catch up is sent the screen as it is then.
  if (!receiving_any()) {
    damaged_rows_.reset();
    cursor_dirty_ = false;
    return;
  }
  std::vector<std::uint8_t> frames;
  AppendDamage(frames);
  AppendCursor(frames);
  cursor_dirty_ = false;
  for (auto& console : consoles_) {
    if (Receiving(*console)) QueueEncoded(*console, frames);
  }
}

void ConsoleSession::Bell() {
  for (auto& console : consoles_) {
    if (Receiving(*console)) Queue(*console, FrameType::kBell, {});
  }
}

void ConsoleSession::Tone(int frequency_hz) {
  tone_hz_ = frequency_hz;
  const auto payload = EncodeTone(frequency_hz);
  for (auto& console : consoles_) {
    if (Receiving(*console)) Queue(*console, FrameType::kTone, payload);
  }
}

std::optional<platform::KeyEvent> ConsoleSession::TakeKeyEvent() {
  if (keys_.empty()) return std::nullopt;
  const TypedKey first = keys_.front();
  keys_.pop_front();
  const platform::KeySource source{first.console};
  if (first.code != 0) return platform::KeyEvent{platform::KeySide::kLocal, false, first.code, source};
  // The scan code belongs to the console that sent the 0, or the 0 was no key.
  if (keys_.empty() || keys_.front().console != first.console) return std::nullopt;
  const std::uint8_t scan_code = keys_.front().code;
  keys_.pop_front();
  if (scan_code == 0) return std::nullopt;
  return platform::KeyEvent{platform::KeySide::kLocal, true, scan_code, source};
}

std::uint8_t ConsoleSession::TakeCode() {
  if (keys_.empty()) return 0;
  const std::uint8_t code = keys_.front().code;
  keys_.pop_front();
  return code;
}

TerminalInfo* ConsoleSession::terminal(ConsoleId id) {
  Console* console = Find(id);
  return console != nullptr && console->terminal ? &*console->terminal : nullptr;
}

FrameReader* ConsoleSession::reader(ConsoleId id) {
  Console* console = Find(id);
  return console != nullptr ? &console->reader : nullptr;
}

bool ConsoleSession::CanRunProgramOn(ConsoleId id) const {
  const Console* console = Find(id);
  return console != nullptr && console->attached && !console->closing && console->terminal.has_value();
}

ConsoleSession::Console* ConsoleSession::Find(ConsoleId id) {
  for (auto& console : consoles_) {
    if (console->id == id) return console.get();
  }
  return nullptr;
}

const ConsoleSession::Console* ConsoleSession::Find(ConsoleId id) const {
  return const_cast<ConsoleSession*>(this)->Find(id);
}

void ConsoleSession::Handle(Console& console, const Frame& frame) {
  switch (frame.type) {
    case FrameType::kAttach:
      Attach(console, frame);
      return;
    case FrameType::kWatch:
      Watch(console, frame);
      return;
    case FrameType::kQuery:
      // The Hello went out on connecting; a listing needs nothing more.
      console.closing = true;
      return;
    case FrameType::kKeys:
      if (console.id == typist_) {
        for (const std::uint8_t code : frame.payload) keys_.push_back({code, console.id});
      }
      return;
    case FrameType::kScrollLock:
      if (console.id == typist_) {
        if (const auto state = DecodeByte(frame.payload)) scroll_lock_ = *state != 0;
      }
      return;
    case FrameType::kTakeKeyboard:
      if (console.attached && typist_ != console.id) {
        typist_ = console.id;
        HelloToAttached();
      }
      return;
    case FrameType::kTerminal:
      if (auto terminal = DecodeTerminal(frame.payload)) console.terminal = *terminal;
      return;
    case FrameType::kShellInput:
      // Typed as a program ended, before the console heard of it.
      return;
    default:
      // Detach, or a frame only a door sends.
      console.backlog.Drop();
      CloseConsole(console.id);
      return;
  }
}

void ConsoleSession::Attach(Console& console, const Frame& frame) {
  if (DecodeVersion(frame.payload) != kConsoleProtocolVersion) {
    console.closing = true;
    return;
  }
  if (console.attached) return;
  console.watching = false;
  // What the others were sent is brought up to the screen first, so that
  // this console's copy and theirs are the same from here on.
  Flush();
  console.attached = true;
  if (!typist_) typist_ = console.id;
  SendEverything(console);
}

void ConsoleSession::Watch(Console& console, const Frame& frame) {
  if (DecodeVersion(frame.payload) != kConsoleProtocolVersion) {
    console.closing = true;
    return;
  }
  if (console.attached || console.watching) return;
  console.watching = true;
  Queue(console, FrameType::kStatus, EncodeStatus(activity_));
}

void ConsoleSession::CloseConsole(ConsoleId id) {
  Console* console = Find(id);
  if (console == nullptr || console->closing) return;
  console->closing = true;
  // The keyboard passes at once: keys the next typist sends in the same
  // pass are its.
  if (typist_ == id) PassKeyboard();
}

void ConsoleSession::PassKeyboard() {
  typist_.reset();
  scroll_lock_ = false;
  for (auto& console : consoles_) {
    if (console->attached && !console->closing) {
      typist_ = console->id;
      SendHello(*console);
      return;
    }
  }
}

void ConsoleSession::SendHello(Console& console) {
  HelloInfo hello = status_;
  hello.has_keyboard = console.id == typist_;
  Queue(console, FrameType::kHello, EncodeHello(hello));
}

void ConsoleSession::HelloToAttached() {
  for (auto& console : consoles_) {
    if (Told(*console)) SendHello(*console);
  }
}

void ConsoleSession::Queue(Console& console, FrameType type, std::span<const std::uint8_t> payload) {
  console.backlog.Append(type, payload);
  Bound(console);
}

void ConsoleSession::QueueEncoded(Console& console, std::span<const std::uint8_t> frames) {
  console.backlog.AppendEncoded(frames);
  Bound(console);
}

void ConsoleSession::Bound(Console& console) {
  if (console.backlog.size() <= kMaxBacklogBytes || console.id == relaying_ ||
      !(console.attached || console.watching))
    return;
  // Not waited for, not dropped: what it has not begun to take is replaced
  // by the whole screen once it has taken the rest.
  console.backlog.Drop();
  console.behind = true;
}

void ConsoleSession::SendEverything(Console& console) {
  SendHello(console);
  if (console.watching) {
    Queue(console, FrameType::kStatus, EncodeStatus(activity_));
    return;
  }
  // The first to take the screen: nothing was followed while nobody did.
  const bool others = std::any_of(consoles_.begin(), consoles_.end(),
                                  [&](const auto& c) { return c.get() != &console && Receiving(*c); });
  if (!others) Republish();
  std::vector<std::uint8_t> frames;
  for (int y = 1; y <= kScreenHeight; ++y)
    AppendCells(frames, y, 1, std::span(published_).subspan(IndexOf(1, y), kScreenWidth));
  AppendCursor(frames);
  QueueEncoded(console, frames);
  if (tone_hz_ != 0) Queue(console, FrameType::kTone, EncodeTone(tone_hz_));
}

void ConsoleSession::AppendDamage(std::vector<std::uint8_t>& frames) {
  if (!damaged_rows_) return;
  const auto [top, bottom] = *damaged_rows_;
  damaged_rows_.reset();
  std::vector<Cell> run;
  for (int y = top; y <= bottom; ++y) {
    int x = 1;
    while (x <= kScreenWidth) {
      if (screen_.At(x, y) == published_[IndexOf(x, y)]) {
        ++x;
        continue;
      }
      // A run of changed cells; short unchanged gaps are sent along, which
      // costs less than a new frame header.
      const int start = x;
      int end = x;
      for (int cx = x + 1, gap = 0; cx <= kScreenWidth; ++cx) {
        if (!(screen_.At(cx, y) == published_[IndexOf(cx, y)])) {
          end = cx;
          gap = 0;
        } else if (++gap > 2) {
          break;
        }
      }
      run.clear();
      for (int cx = start; cx <= end; ++cx) {
        run.push_back(screen_.At(cx, y));
        published_[IndexOf(cx, y)] = run.back();
      }
      AppendCells(frames, y, start, run);
      x = end + 1;
    }
  }
}

void ConsoleSession::Republish() {
  damaged_rows_.reset();
  cursor_dirty_ = false;
  for (int y = 1; y <= kScreenHeight; ++y)
    for (int x = 1; x <= kScreenWidth; ++x) published_[IndexOf(x, y)] = screen_.At(x, y);
}

void ConsoleSession::AppendCursor(std::vector<std::uint8_t>& frames) const {
  AppendFrame(frames, FrameType::kCursor,
              EncodeCursor(CursorInfo{screen_.cursor_x(), screen_.cursor_y(), screen_.cursor_visible(),
                                      screen_.blink()}));
}

}  // namespace vel::sysop_console
