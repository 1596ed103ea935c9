#include "doorio/DoorIo.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "doorio/AnsiSequences.h"
#include "doorio/LocalAnsiInterpreter.h"
#include "platform/Keyboard.h"

namespace vel::doorio {
namespace {

using namespace platform::key;

constexpr int kLongestLine = 80;
constexpr int kTabWidth = 5;
// Minutes, as TimeLimitEnding multiplies by 60. Open turns anything above the first value into the
// second: 70000 becomes 59999, while 60000 itself passes unchanged.
constexpr std::int32_t kLargestTimeLeft = 60000;
constexpr std::int32_t kClampedTimeLeft = 59999;

constexpr std::int64_t kLineSettleMs = 1000;
constexpr std::int64_t kShutdownDrainMs = 500;
constexpr std::int64_t kDtrDropMs = 600;
constexpr std::int64_t kHayesWaitMs = 3000;
constexpr int kHayesAttempts = 3;
// While input waits that this wait may not take (a local key with the
// keyboard switched off, a caller's byte with remote input off), the Waiter
// would return at once; a short sleep keeps such a wait from spinning.
constexpr std::int64_t kKeyHeldBackPollMs = 50;

constexpr std::uint8_t kForegroundColours = 16;
// No colour's foreground (0..15, plus 128 while blink is on).
constexpr std::uint8_t kNoForegroundSent = 0xFF;
constexpr std::uint8_t kBackgroundColours = 8;
constexpr std::uint8_t kEndingColour = 12;
constexpr std::uint8_t kNormalColour = 7;

constexpr std::string_view kLineEnd = "\r\n";

std::string LineEnds(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kLineEnd;
  return s;
}

// The base name without its extension; a dot in a directory name is not an
// extension.
std::string_view WithoutExtension(std::string_view name) {
  const std::size_t slash = name.find_last_of("\\/");
  // The first dot after the last slash ends the name: "RA.NEW\HELLO.ANS" gives "RA.NEW\HELLO", and
  // "A.B.ANS" gives "A".
  const std::size_t dot = name.find('.', slash == std::string_view::npos ? 0 : slash + 1);
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

}  // namespace

std::string TimeLeftText(std::int64_t seconds) {
  // The sign is taken off first, since a negative count would give negative remainders. -75
  // becomes 75, split into 0, 1 and 15, and prints as "-00:01:15". Hours are not wrapped at 24.
  const std::int64_t count = std::llabs(seconds);
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%s%02lld:%02lld:%02lld", seconds < 0 ? "-" : "",
                static_cast<long long>(count / 3600), static_cast<long long>(count / 60 % 60),
                static_cast<long long>(count % 60));
  return text.data();
}

DoorIo::DoorIo(platform::Host& host, SessionEnding& ending) : host_(host), ending_(ending) {}

// Takes the line off the waiter before line_ destroys it. Nothing is flushed here; that is
// Shutdown's part, and after a Shutdown this does nothing.
DoorIo::~DoorIo() { ReleaseLine(); }

void DoorIo::DetectEnvironment() {
  state.multitasker = Multitasker::kNone;
  state.desqviewWindow = 0;
  state.shareLoaded = true;
}

bool DoorIo::Open(int port, std::int32_t speed, std::int32_t time_left) {
  platform::ConnectionRequest request;
  request.port = port;
  request.speed = speed;
  return Open(request, time_left);
}

bool DoorIo::Open(const platform::ConnectionRequest& request, std::int32_t time_left) {
  using Kind = platform::ConnectionRequest::Kind;
  const bool handed_over = request.kind == Kind::kSocket || request.kind == Kind::kStdio ||
                           (request.kind == Kind::kAuto && request.socket_handle >= 0);
  state.port = std::max(1, request.port);
  state.speed = request.speed;
  if (request.kind == Kind::kLocal || (!handed_over && request.port < 1)) {
    state.speed = 0;
  } else if (state.speed == 0 && handed_over) {
    state.speed = kNominalSpeed;
  }
  state.opened = true;
  state.online = true;
  caller_colour_known_ = false;
  bool answered = true;
  if (state.speed != 0) {
    state.localBell = false;
    platform::ConnectionRequest line_request = request;
    line_request.port = state.port;
    line_request.speed = state.speed;
    line_ = host_.connections.Open(line_request, host_.termination);
    answered = line_ != nullptr;
    if (answered) {
      host_.waiter.Watch(*line_);
    } else {
      state.lastError = doorio_error::kNoDriver;
    }
    // A modem settles after the port opens; a socket or a pipe has none.
    if (!handed_over) host_.clock.SleepMs(kLineSettleMs);
  }
  state.timeLeft = time_left > kLargestTimeLeft ? kClampedTimeLeft : time_left;
  host_.screen.SetWindowKeepCursor(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  return answered;
}

// The gate for screen output to the caller. The port primitives ask HasLine instead, so they still
// send with remoteOutput off.
bool DoorIo::Remote() const {
  return state.opened && state.remoteOutput && state.speed != 0 && Line() != nullptr;
}

// There is a single line, so any port number but 0 means that one.
bool DoorIo::HasLine(int port) const { return port != 0 && Line() != nullptr; }

// A missing or released line counts as having carrier; otherwise CheckCarrier would end the
// session after a failed Open.
bool DoorIo::LineCarrier() { return Line() == nullptr || Line()->Carrier(); }

// The caller must have checked that there is a line, through Remote or HasLine: Line() is used
// here without a test.
void DoorIo::Transmit(std::string_view bytes) {
  ++remote_sends_;
  Line()->Transmit(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void DoorIo::WriteLocal(std::string_view text) {
  if (state.localBell || text.find(static_cast<char>(kBell)) == std::string_view::npos) {
    host_.screen.Write(text);
    return;
  }
  for (char c : text) {
    if (c == kBell && !state.localBell) continue;
    host_.screen.Write(static_cast<std::uint8_t>(c));
  }
}

void DoorIo::Write(std::string_view text) {
  if (!state.opened) return;
  if (state.localOutput) WriteLocal(text);
  if (!Remote()) return;
  if (text.find(static_cast<char>(kEscape)) != std::string_view::npos) ColoursOfItsOwn();
  Transmit(text);
}

void DoorIo::WriteLine(std::string_view text, int line_ends) {
  Write(text);
  for (int i = 0; i < line_ends; ++i) Write(kLineEnd);
}

void DoorIo::SendSequence(std::string_view sequence) {
  if (Remote()) Transmit(sequence);
}

// What others send through here may set colours of its own.
void DoorIo::WriteRemote(std::string_view text, int line_ends) {
  if (!Remote()) return;
  ColoursOfItsOwn();
  if (line_ends <= 0) return Transmit(text);
  Transmit(std::string(text) + LineEnds(line_ends));
}

namespace {

constexpr std::string_view kClear = "\033[2J";

// Where the first ESC[2J in text starts, or npos. The rare J is looked for,
// and the three characters before it compared.
std::size_t FindClear(std::string_view text) {
  for (std::size_t from = kClear.size() - 1; from < text.size();) {
    const void* found = std::memchr(text.data() + from, 'J', text.size() - from);
    if (found == nullptr) break;
    const auto j = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (text.substr(j + 1 - kClear.size(), kClear.size()) == kClear) return j + 1 - kClear.size();
    from = j + 1;
  }
  return std::string_view::npos;
}

// ANSI text as it goes to the caller, in the pieces `send` is given. Display
// files are drawn for ANSI.SYS, where ESC[2J also homes the cursor; a
// VT-style terminal needs the ESC[H said (harmless on the others).
template <typename Send>
void AnsiForCaller(std::string_view text, Send send) {
  for (std::size_t at = FindClear(text); at != std::string_view::npos; at = FindClear(text)) {
    send(text.substr(0, at + kClear.size()));
    send("\033[H");
    text.remove_prefix(at + kClear.size());
  }
  send(text);
}

}  // namespace

// The text goes out in the pieces it is made of: the line buffers them.
void DoorIo::WriteAnsi(std::string_view text, int line_ends) {
  if (!state.opened) return;
  if (state.localOutput) {
    InterpretAnsi(host_.screen, text, state);
    for (int i = 0; i < line_ends; ++i) WriteLocal(kLineEnd);
  }
  if (!Remote()) return;
  ColoursOfItsOwn();
  AnsiForCaller(text, [&](std::string_view part) { Transmit(part); });
  for (int i = 0; i < line_ends; ++i) Transmit(kLineEnd);
}

void DoorIo::EraseBack(int n) {
  if (n <= 0) return;
  const auto count = static_cast<std::size_t>(n);
  // For n = 3: three backspaces, three spaces over the old characters, three backspaces again,
  // which leaves the cursor where the erased text began.
  Write(std::string(count, '\b') + std::string(count, ' ') + std::string(count, '\b'));
}

void DoorIo::ClearScreen() {
  if (!state.opened) return;
  host_.screen.ClrScr();
  SendSequence(kClearScreenSequence);
}

void DoorIo::ClearToEol() {
  if (!state.opened) return;
  host_.screen.ClrEol();
  SendSequence(kClearToEolSequence);
}

void DoorIo::GotoXY(int x, int y) {
  if (!state.opened) return;
  host_.screen.GotoXY(x, y);
  SendSequence(CursorSequence(x, y));
}

void DoorIo::GotoXYFrom(int from_x, int from_y, int x, int y) {
  if (!state.opened) return;
  host_.screen.GotoXY(x, y);
  SendSequence(state.ansi ? CursorMotion(from_x, from_y, x, y) : CursorSequence(x, y));
}

void DoorIo::ColoursOfItsOwn() {
  caller_colour_known_ = false;
  caller_foreground_stale_ = true;
}

void DoorIo::SetColour(std::uint8_t colour) {
  if (!state.opened) return;
  // The caller's terminal may show another foreground than the one set
  // last: it is named again, whatever it was.
  if (caller_foreground_stale_ && Remote()) {
    state.lastForeground = kNoForegroundSent;
    caller_foreground_stale_ = false;
  }
  const std::uint8_t foreground_before = state.lastForeground;
  const ColourChange change = ColourSequence(colour, state);
  SendSequence(change.sequence);
  host_.screen.SetTextAttr(change.attribute);
  // A foreground code resets and names everything; without one the terminal
  // keeps the foreground it had. A background above 7 is not sent at all.
  const bool foreground_sent = (change.attribute & 0x0F) != foreground_before;
  caller_colour_known_ =
      Remote() && (foreground_sent || caller_colour_known_) && state.lastBackground < kBackgroundColours;
}

void DoorIo::ChangeForeground(std::uint8_t colour) {
  if (!state.opened) return;
  if (colour >= kForegroundColours || !Remote() || !caller_colour_known_ || state.blinkOn ||
      state.lastBackground != 0) {
    return SetColour(colour);
  }
  SendSequence(ForegroundChange(state.lastForeground, colour));
  state.lastForeground = colour;
  host_.screen.SetTextAttr(colour);
}

void DoorIo::SetBackground(std::uint8_t background) {
  // lastForeground includes 128 while blinking, so blink survives the change: background 1 over 14
  // gives 30, over 142 gives 158.
  SetColour(static_cast<std::uint8_t>(background * 16 + state.lastForeground));
}

// Does not look at remoteInput; TakeKey and WaitKeyUntil test that switch themselves.
bool DoorIo::RemoteWaiting() {
  return state.opened && state.speed != 0 && Line() != nullptr && Line()->DataReady();
}

std::optional<platform::KeyEvent> DoorIo::TakeKey(Listen what) {
  if (state.localKeyboard) {
    if (std::optional<platform::KeyEvent> local = host_.keyboard.TakeKeyEvent()) return local;
  }
  if (what == Listen::kBothSides && state.remoteInput && RemoteWaiting()) {
    // A caller's NUL is no key (the old key wait returned none for it).
    if (const std::uint8_t c = Line()->Receive().value_or(0); c != 0) {
      return platform::KeyEvent{platform::KeySide::kRemote, false, c};
    }
  }
  return std::nullopt;
}

// Input waits that this wait may not take: it would wake the waiter at once.
bool DoorIo::HeldBack(Listen what) {
  return (!state.localKeyboard && host_.keyboard.KeyPressed()) ||
         ((what == Listen::kSysopOnly || !state.remoteInput) && RemoteWaiting());
}

// Time comes before carrier, so when both have run out the time limit is handled first.
void DoorIo::Watch() {
  CheckTimeLeft();
  CheckCarrier();
}

DoorEvent DoorIo::Next(Listen what, std::int64_t deadline_ms) {
  // A wait tells the SysOp's keyboards what came; a pass without one has
  // them look themselves.
  bool waited = false;
  while (state.opened) {
    // The watch first: asking a socket for its carrier takes in what has
    // arrived, which the waiter would no longer see, so the key is taken
    // after it.
    Watch();
    if (std::optional<platform::KeyEvent> key = TakeKey(what)) return DoorEvent{DoorEvent::Kind::kKey, *key};
    const std::int64_t now_ms = host_.clock.MonotonicMs();
    if (now_ms >= deadline_ms || !state.idleRelease) {
      if (!waited) {
        host_.keyboard.Poll();
        if (std::optional<platform::KeyEvent> key = TakeKey(what))
          return DoorEvent{DoorEvent::Kind::kKey, *key};
      }
      if (now_ms >= deadline_ms) return DoorEvent{DoorEvent::Kind::kDeadline, {}};
      continue;
    }
    const std::int64_t wait_ms = std::min(deadline_ms - now_ms, kIdleWaitMs);
    if (HeldBack(what)) {
      WaitBriefly(wait_ms);
      host_.keyboard.Poll();
    } else {
      host_.waiter.WaitForInput(wait_ms);
      waited = true;
    }
  }
  return DoorEvent{};
}

bool DoorIo::ScrollLock() { return host_.keyboard.ScrollLock(); }

bool DoorIo::HasScrollLock() { return host_.keyboard.HasScrollLock(); }

std::string DoorIo::ReadLine(int max_length, bool upper_case) {
  max_length = std::min(max_length, kLongestLine);
  std::string line;
  while (state.opened && state.online) {
    const platform::KeyEvent event = Next(Listen::kBothSides, kNoDeadline).key;
    // An arrow or function key is no character of the line: its scan code
    // would otherwise be typed as a letter ('H' for the up arrow).
    if (event.extended) continue;
    std::uint8_t key = event.code;
    // The Backspace key of most of today's terminals sends DEL.
    if (key == kDelete) key = kBackspace;
    const bool full = static_cast<int>(line.size()) >= max_length;
    if (full) {
      if (key != kBackspace && key != kEnter && key != kCtrlX && key != kCtrlY) continue;
    } else {
      if (upper_case && key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
      const bool editing =
          key == kBackspace || key == kTab || key == kEnter || key == kCtrlX || key == kCtrlY;
      if (!editing && (key < 32 || key > 126)) continue;
    }
    switch (key) {
      case kEnter:
        return line;
      case kBackspace:
        if (!line.empty()) {
          EraseBack(1);
          line.pop_back();
        }
        break;
      case kTab: {
        const int n = std::min(kTabWidth, max_length - static_cast<int>(line.size()));
        const std::string spaces(static_cast<std::size_t>(n), ' ');
        Write(spaces);
        line += spaces;
        break;
      }
      case kCtrlX:
        EraseBack(static_cast<int>(line.size()));
        line.clear();
        break;
      case kCtrlY:
        while (!line.empty() && line.back() != ' ') {
          EraseBack(1);
          line.pop_back();
        }
        if (!line.empty()) {
          EraseBack(1);
          line.pop_back();
        }
        break;
      default: {
        const char echo = state.echoMask != 0 ? state.echoMask : static_cast<char>(key);
        Write(std::string_view(&echo, 1));
        line += static_cast<char>(key);
        break;
      }
    }
  }
  return line;
}

void DoorIo::PurgeInput() {
  if (!state.opened) return;
  host_.keyboard.Poll();
  while (host_.keyboard.KeyPressed()) host_.keyboard.ReadKey();
  if (state.speed != 0 && Line() != nullptr) Line()->PurgeInput();
}

void DoorIo::FlushOutput() {
  if (state.opened && state.speed != 0 && Line() != nullptr) Line()->FlushOutput();
}

void DoorIo::ShowFile(std::string_view file_name) { ShowFile(file_name, DisplayKind::kAnsi); }

// A piece is shown as WriteAnsi or WriteLine would show it; what goes to the
// caller is added to for_caller, so that the pieces of one read leave in one
// send of the same bytes.
void DoorIo::ShowChunk(const DisplayChunk& chunk, DisplayKind kind, std::string& for_caller) {
  if (state.localOutput) {
    if (kind == DisplayKind::kAnsi) {
      InterpretAnsi(host_.screen, chunk.text, state);
    } else {
      WriteLocal(chunk.text);
    }
    // A line end holds no bell to drop.
    for (int i = 0; i < chunk.line_ends; ++i) host_.screen.Write(kLineEnd);
  }
  if (!Remote()) return;
  if (kind == DisplayKind::kAnsi) {
    ColoursOfItsOwn();
    AnsiForCaller(chunk.text, [&](std::string_view part) { for_caller.append(part); });
  } else {
    if (chunk.text.find(static_cast<char>(kEscape)) != std::string_view::npos) ColoursOfItsOwn();
    for_caller.append(chunk.text);
  }
  for (int i = 0; i < chunk.line_ends; ++i) for_caller.append(kLineEnd);
}

void DoorIo::SendShown(std::string& for_caller) {
  if (for_caller.empty()) return;
  Transmit(for_caller);
  for_caller.clear();
}

// A Ctrl-Z ends the text, as in every DOS text file: what follows it (an
// ANSI file's SAUCE record) is not for the screen.
void DoorIo::ShowFile(std::string_view file_name, DisplayKind kind) {
  if (!state.opened) return;
  platform::OpenResult opened = host_.files.TryOpen(file_name, platform::OpenMode::kRead);
  if (!opened.file) {
    state.lastError = doorio_error::kFileMissing;
    return;
  }
  state.lastError = 0;
  platform::File& file = *opened.file;
  const std::uint64_t size = file.Size();
  std::array<std::uint8_t, DisplayChunker::kReadSize> buffer{};
  DisplayChunker chunker(kind);
  std::string for_caller;
  std::uint64_t read = 0;
  bool text_ended = false;
  while (state.online && !text_ended && read < size && !host_.termination.Requested()) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - read));
    const std::size_t got = file.Read(std::span<std::uint8_t>(buffer.data(), want));
    if (got == 0) break;
    // A byte-order mark (an editor that saved the file as UTF-8) is not for the screen.
    std::size_t i = read == 0 && platform::StartsWithByteOrderMark(std::span(buffer.data(), got))
                        ? platform::kUtf8ByteOrderMark.size()
                        : 0;
    read += got;
    std::string_view text(reinterpret_cast<const char*>(buffer.data()) + i, got - i);
    if (const std::size_t end = text.find(static_cast<char>(kCtrlZ)); end != std::string_view::npos) {
      text = text.substr(0, end);
      text_ended = true;
    }
    while (!text.empty() && state.online) {
      if (auto chunk = chunker.Add(text)) ShowChunk(*chunk, kind, for_caller);
    }
    SendShown(for_caller);
  }
  if (!state.online) return;
  if (auto chunk = chunker.Finish()) ShowChunk(*chunk, kind, for_caller);
  SendShown(for_caller);
}

// Tries .ANS, then .ASC, then .MSG, and shows the first that opens, whatever extension was given.
// If none does, lastError stays at kFileMissing.
void DoorIo::ShowFileByBase(std::string_view name) {
  const std::string base(WithoutExtension(name));
  ShowFile(base + ".ANS", DisplayKind::kAnsi);
  if (state.lastError != doorio_error::kFileMissing) return;
  ShowFile(base + ".ASC", DisplayKind::kPlain);
  if (state.lastError != doorio_error::kFileMissing) return;
  ShowFile(base + ".MSG", DisplayKind::kPlain);
}

bool DoorIo::PortCarrier(int port) {
  // Without a line the answer is true, even when termination has been requested.
  if (!HasLine(port)) return true;
  return LineCarrier() && !host_.termination.Requested();
}

void DoorIo::PortSendChar(int port, std::uint8_t c) {
  PortSendText(port, std::string_view(reinterpret_cast<const char*>(&c), 1));
}

void DoorIo::PortSendText(int port, std::string_view text) {
  if (!HasLine(port)) return;
  ColoursOfItsOwn();
  Transmit(text);
}

void DoorIo::PortSendLine(int port, std::string_view text) { PortSendText(port, std::string(text) + "\r\n"); }

// Sleeps 50 ms, or less when the deadline is nearer: with 20 ms left it sleeps 20.
void DoorIo::WaitBriefly(std::int64_t max_ms) { host_.clock.SleepMs(std::min(kKeyHeldBackPollMs, max_ms)); }

void DoorIo::PortSetDtr(int port, bool on) {
  if (HasLine(port)) Line()->SetDtr(on);
}

// True means the carrier is gone, or there was no line. Dropping DTR is tried first, then up to
// three rounds of "+++" and "ATH0" while carrier remains. Each round sleeps 6 seconds, so the call
// can block for about 18.6 seconds.
bool DoorIo::HangUpModem(int port) {
  if (!HasLine(port)) return true;
  Line()->SetDtr(false);
  host_.clock.SleepMs(kDtrDropMs);
  Line()->SetDtr(true);
  for (int attempt = 0; attempt < kHayesAttempts && Line()->Carrier(); ++attempt) {
    PortSendText(port, "+++");
    host_.clock.SleepMs(kHayesWaitMs);
    PortSendLine(port, "ATH0");
    host_.clock.SleepMs(kHayesWaitMs);
  }
  return !Line()->Carrier();
}

void DoorIo::CheckCarrier() {
  // Applies to local sessions too, while the carrier test below needs a speed.
  if (host_.termination.Requested()) CarrierLostEnding();
  if (state.speed != 0 && !LineCarrier()) CarrierLostEnding();
}

void DoorIo::CheckTimeLeft() {
  if (state.opened && state.timeLeft <= 0) TimeLimitEnding();
}

void DoorIo::CarrierLostEnding() {
  // Must come before Shutdown, which then skips flushing and draining a dead line. The message
  // goes straight to the screen, so it appears even with localOutput off.
  state.online = false;
  host_.screen.SetTextAttr(kEndingColour);
  host_.screen.Write("\r\n* Lost Carrier!");
  host_.screen.Write("\r\n");
  Shutdown();
  ending_.EndSession(kCarrierLostExit);
}

void DoorIo::TimeLimitEnding() {
  // The line is still up, so the caller gets these messages as well, and Shutdown gives them time
  // to go out because online is still true.
  SetColour(kEndingColour);
  // Minutes to seconds, widened first so the product cannot overflow; -2 minutes shows as
  // "-00:02:00".
  WriteLine(TimeLeftText(static_cast<std::int64_t>(state.timeLeft) * 60), 1);
  WriteLine("\r\n* Daily time limit has been exceeded!", 1);
  Shutdown();
  ending_.EndSession(kTimeUsedUpExit);
}

// The line object itself lives as long as DoorIo, so nothing that holds on
// to it is left dangling; after this it is simply no longer used.
void DoorIo::ReleaseLine() {
  if (!line_ || released_) return;
  released_ = true;
  host_.waiter.Unwatch(*line_);
}

// Every use of the line for traffic goes through here, so setting released_ cuts them all off at
// once.
platform::CommPort* DoorIo::Line() const { return released_ ? nullptr : line_.get(); }

std::optional<platform::ChildLine> DoorIo::LendLineToChild() {
  if (Line() == nullptr) return std::nullopt;
  return Line()->LendToChild();
}

// The program wrote to the caller in colours of its own.
void DoorIo::ReturnLineFromChild() {
  if (Line() != nullptr) Line()->ReturnFromChild();
  ColoursOfItsOwn();
}

std::vector<int> DoorIo::LineDescriptors() const {
  // Asks line_ rather than Line(), so the descriptors are still reported after the line has been
  // released.
  if (line_ == nullptr) return {};
  return line_->Descriptors();
}

void DoorIo::Shutdown() {
  if (!shut_down_) {
    shut_down_ = true;
    if (state.speed != 0 && state.online && Line() != nullptr) {
      // Pending output is flushed and given up to half a second before the line is let go;
      // releasing first could lose the last text.
      Line()->FlushOutput();
      Line()->Drain(kShutdownDrainMs);
      Line()->Release();
    }
    ReleaseLine();
  }
  // Outside the guard, so a repeated call still resets the colour.
  host_.screen.SetTextAttr(kNormalColour);
}

}  // namespace vel::doorio
