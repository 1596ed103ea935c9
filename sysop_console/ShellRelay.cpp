#include "sysop_console/ShellRelay.h"

#include <array>

#include "platform/console_socket/ConsoleSocket.h"

namespace vel::sysop_console {
namespace {

namespace socket = platform::console_socket;

constexpr std::size_t kChunk = 4096;
// Typed bytes the program has not taken yet beyond which the console is not read.
constexpr std::size_t kMaxUntyped = 64 * 1024;
// Without a descriptor telling of the program's end, it is asked at least this often.
constexpr int kEndCheckMs = 200;

}  // namespace

ShellRelay::Outcome ShellRelay::Run() {
  // Without a descriptor telling of the program's end, it is asked on every pass.
  bool may_have_ended = true;
  for (;;) {
    if (termination_.Requested()) {
      child_.HangUp();
      return {};
    }
    if (may_have_ended && child_.Ended()) {
      // What the program wrote just before it ended still goes out.
      ReadProgram();
      SendUnsent();
      return {};
    }
    const bool read_program = !program_closed_ && unsent_.size() < kMaxUnsentOutput;
    const bool write_program = !typed_.empty() && !program_closed_;
    const auto ready = socket::WaitServing(
        {{read_program || write_program ? child_.master_fd() : -1, read_program, write_program},
         {console_.WaitHandle(), typed_.size() < kMaxUntyped, !unsent_.empty()},
         {termination_.wait_handle(), true, false},
         {child_.exit_fd(), true, false}},
        child_.exit_fd() >= 0 ? -1 : kEndCheckMs, others_);
    may_have_ended = child_.exit_fd() < 0 || ready[3].in;
    if (ready[1].in && !ReadConsole()) {
      child_.HangUp();
      return {true};
    }
    if (ready[0].out) WriteToProgram();
    if (ready[0].in) ReadProgram();
    if (!SendUnsent()) {
      child_.HangUp();
      return {true};
    }
  }
}

// Read on until the terminal has nothing more (or the console's share is
// full): a program's output comes in bursts, and it goes on in few large
// frames.
void ShellRelay::ReadProgram() {
  std::array<std::uint8_t, kChunk> buffer;
  while (!program_closed_ && unsent_.size() < kMaxUnsentOutput) {
    const auto n = socket::ReadNow(child_.master_fd(), buffer, termination_);
    if (!n) return;
    if (*n <= 0) {
      // EIO: nothing holds the program's terminal any more.
      program_closed_ = true;
      return;
    }
    unsent_.Append(FrameType::kShellOutput, std::span(buffer.data(), static_cast<std::size_t>(*n)));
  }
}

bool ShellRelay::ReadConsole() {
  std::vector<std::uint8_t> bytes;
  const bool there = console_.ReceiveNow(bytes, kMaxUntyped - typed_.size());
  if (!reader_.Feed(bytes)) return false;
  while (auto frame = reader_.Next()) {
    if (!Handle(*frame)) return false;
  }
  if (!there || !reader_.Feed({})) return false;
  if (!typed_.empty()) WriteToProgram();
  return true;
}

ShellRelay::Effect ShellRelay::Consider(const Frame& frame) {
  switch (frame.type) {
    case FrameType::kShellInput:
      return Effect::kTyped;
    case FrameType::kTerminal:
      return DecodeTerminal(frame.payload) ? Effect::kResized : Effect::kIgnored;
    case FrameType::kKeys:
    case FrameType::kScrollLock:
    case FrameType::kTakeKeyboard:
      // Sent before the console heard that the program started; they were
      // meant for the door's screen, which the program now covers.
      return Effect::kIgnored;
    default:
      return Effect::kHangUp;
  }
}

bool ShellRelay::Handle(const Frame& frame) {
  switch (Consider(frame)) {
    case Effect::kTyped:
      typed_.insert(typed_.end(), frame.payload.begin(), frame.payload.end());
      return true;
    case Effect::kResized:
      terminal_ = *DecodeTerminal(frame.payload);
      child_.Resize({terminal_.rows, terminal_.columns});
      return true;
    case Effect::kIgnored:
      return true;
    case Effect::kHangUp:
      return false;
  }
  return false;
}

bool ShellRelay::SendUnsent() {
  if (unsent_.empty()) return true;
  const auto sent = console_.SendNow(unsent_.Unsent());
  if (!sent) return false;
  unsent_.Sent(*sent);
  return true;
}

void ShellRelay::WriteToProgram() {
  while (!typed_.empty() && !program_closed_) {
    const auto n = socket::WriteNow(child_.master_fd(), typed_, termination_);
    if (!n) return;
    if (*n <= 0) {
      typed_.clear();
      return;
    }
    typed_.erase(typed_.begin(), typed_.begin() + *n);
  }
}

}  // namespace vel::sysop_console
