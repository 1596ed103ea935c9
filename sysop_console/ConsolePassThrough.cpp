/*
 * Relays between the console's terminal and the program the door runs, in one loop that waits on
 * both and on the end of this process. Each turn reports a changed terminal size, waits, hands on
 * the door's frames and only then sends what was typed. Keys pass through prefix_, which, like
 * told_, outlives a single Run. The terminal is released on entry and reclaimed at the one exit,
 * which every break reaches.
 */
#include "sysop_console/ConsolePassThrough.h"

#include <array>
#include <vector>

#include "platform/console_socket/ConsoleSocket.h"

namespace vel::sysop_console {
namespace {

namespace socket = platform::console_socket;

// A resize without a signal to tell of it is seen within this time.
constexpr int kSizeCheckMs = 1000;

}  // namespace

void ConsolePassThrough::TellSize() {
  const platform::TerminalSize size = terminal_.size();
  // A size with no rows or columns is never sent, since DecodeTerminal refuses a 0. Only the size
  // is compared, so calling this on every turn costs a frame just when it has changed.
  if (size.rows <= 0 || size.columns <= 0 || size == told_) return;
  told_ = size;
  door_.Send(FrameType::kTerminal,
             EncodeTerminal(TerminalInfo{static_cast<std::uint16_t>(size.rows),
                                         static_cast<std::uint16_t>(size.columns), terminal_.term()}));
}

ConsolePassThrough::End ConsolePassThrough::Run(std::string_view announcement,
                                                const std::function<void(const Frame&)>& other_frame) {
  terminal_.ReleaseRaw();
  if (!announcement.empty()) terminal_.Announce(announcement);
  End end = End::kProgramEnded;
  bool running = true;
  while (running) {
    if (termination_.Requested()) {
      door_.Send(FrameType::kDetach);
      end = End::kDetached;
      break;
    }
    TellSize();
    // The order fixes the indexes used below: ready[0] is the terminal, ready[1] the door. The
    // third entry only wakes the wait; Requested at the top of the loop then acts on it.
    const std::array<socket::Watched, 3> watched{socket::Watched{terminal_.input_fd(), true, false},
                                                 socket::Watched{door_.WaitHandle(), true, false},
                                                 socket::Watched{termination_.wait_handle(), true, false}};
    // A signal ends the wait with nothing ready: a resize or the end.
    const auto ready = socket::WaitOn(watched, kSizeCheckMs);
    // The result is held back until the frames already received are handled, so a ShellEnd that
    // arrives just before the connection closes still counts as kProgramEnded.
    const bool door_there = !ready[1].in || door_.Poll();
    // Frames after ShellEnd are the door's screen again: they stay for the
    // caller, and a ShellStart while a program runs starts nothing new.
    while (running) {
      const auto frame = door_.Next();
      if (!frame) break;
      if (frame->type == FrameType::kShellOutput) {
        terminal_.WriteRaw(
            std::string_view(reinterpret_cast<const char*>(frame->payload.data()), frame->payload.size()));
      } else if (frame->type == FrameType::kShellEnd) {
        running = false;
      } else if (frame->type != FrameType::kShellStart) {
        other_frame(*frame);
      }
    }
    if (!running) break;
    if (!door_there) {
      end = End::kDoorGone;
      break;
    }
    if (!ready[0].in) continue;
    std::array<std::uint8_t, 4096> buffer;
    const auto read_now = socket::ReadNow(terminal_.input_fd(), buffer, termination_);
    if (!read_now) continue;
    const long n = *read_now;
    std::vector<std::uint8_t> typed;
    bool detach = n <= 0;  // the terminal itself has gone
    // Bytes after a detach are dropped, those before it kept: for "ls", Ctrl-], "d", "x" typed
    // holds "ls", which is sent ahead of the Detach.
    for (long i = 0; i < n && !detach; ++i) {
      switch (prefix_.Take(buffer[static_cast<std::size_t>(i)])) {
        case ConsolePrefix::Action::kSend:
          typed.push_back(buffer[static_cast<std::size_t>(i)]);
          break;
        case ConsolePrefix::Action::kDetach:
          detach = true;
          break;
        // Taking the keyboard has no meaning while a program has this terminal, so Ctrl-] t is
        // swallowed here.
        case ConsolePrefix::Action::kDrop:
        case ConsolePrefix::Action::kTakeKeyboard:
          break;
      }
    }
    if (!typed.empty() && !door_.Send(FrameType::kShellInput, typed)) {
      end = End::kDoorGone;
      break;
    }
    if (detach) {
      door_.Send(FrameType::kDetach);
      end = End::kDetached;
      break;
    }
  }
  terminal_.Reclaim();
  return end;
}

}  // namespace vel::sysop_console
