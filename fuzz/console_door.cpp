// The door's reading of what a console sends: a console connects to a
// running door's endpoint and sends the input as its whole stream, then
// stops. Whatever it sends, the door keeps working and the console ends
// alone; every key the door takes is one the console sent in a Keys frame,
// in order, and names that console, never the door's own terminal; what the
// door answers is whole frames of its own kinds, with cells and cursor on
// the 80 x 25 screen.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "fuzz/ConsoleWire.h"
#include "fuzz/ScratchFiles.h"
#include "platform/Screen.h"
#include "platform/VirtualClock.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "sysop_console/ConsoleEndpoint.h"

using namespace vel;
using sysop_console::ConsoleEndpoint;

namespace {

struct Door {
  Door() {
    screen.PutText(1, 1, "The chat as the console sees it", 0x1F);
    screen.GotoXY(5, 3);
    endpoint = ConsoleEndpoint::Open(path, screen, clock, vel::platform::kNoTermination).endpoint;
    if (!endpoint) std::abort();
    endpoint->SetStatus(1, "A Caller", false);
  }

  fuzz::ScratchFiles scratch;
  std::string path = scratch.path() + "/node1.sock";
  platform::Screen screen;
  platform::VirtualClock clock;
  std::unique_ptr<ConsoleEndpoint> endpoint;
};

std::vector<std::uint8_t> ReadToEnd(int fd) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

// The keys are a subsequence of what the Keys frames carried.
bool SentInOrder(const std::vector<std::uint8_t>& taken, std::span<const std::uint8_t> input) {
  std::vector<std::uint8_t> sent;
  for (const auto& frame : fuzz::WholeFrames(input, fuzz::kAllFrameTypes)) {
    if (frame.type == 'k') sent.insert(sent.end(), frame.payload.begin(), frame.payload.end());
  }
  std::size_t at = 0;
  for (const std::uint8_t key : taken) {
    while (at < sent.size() && sent[at] != key) ++at;
    if (at == sent.size()) return false;
    ++at;
  }
  return true;
}

void CheckAnswer(std::span<const std::uint8_t> answer) {
  const auto frames = fuzz::WholeFrames(answer, fuzz::kDoorFrameTypes);
  std::size_t used = 0;
  for (const auto& frame : frames) {
    used += 3 + frame.payload.size();
    const auto p = frame.payload;
    if (frame.type == 'C') {
      if (p.size() < 4 || p.size() % 2 != 0) std::abort();
      const std::size_t cells = (p.size() - 2) / 2;
      if (p[0] < 1 || p[0] > platform::kScreenHeight || p[1] < 1 || p[1] + cells - 1 > platform::kScreenWidth)
        std::abort();
    }
    if (frame.type == 'U') {
      if (p.size() != 4 || p[0] < 1 || p[0] > platform::kScreenWidth || p[1] < 1 ||
          p[1] > platform::kScreenHeight)
        std::abort();
    }
    if (frame.type == 'H' && p.size() < 5) std::abort();
  }
  if (used != answer.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Door door;
  auto& endpoint = *door.endpoint;
  const auto fd = platform::console_socket::ConnectTo(door.path, vel::platform::kNoTermination);
  if (!fd) std::abort();
  endpoint.Poll();
  for (std::size_t sent = 0; sent < size;) {
    const ssize_t n = send(*fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the door has closed this console already
    sent += static_cast<std::size_t>(n);
    endpoint.Poll();
  }
  shutdown(*fd, SHUT_WR);
  // The door takes the rest and sees the console stop.
  for (int i = 0; i < 8 && endpoint.attached_count() > 0; ++i) endpoint.Poll();
  endpoint.Poll();
  if (endpoint.attached_count() != 0) std::abort();

  std::vector<std::uint8_t> taken;
  std::optional<platform::KeySource> source;
  while (endpoint.KeyPressed()) {
    const auto key = endpoint.TakeKeyEvent();
    if (!key) continue;  // a 0 with no scan code after it is no key
    if (key->source.own_terminal() || (source && *source != key->source)) std::abort();
    source = key->source;
    if (key->extended) taken.push_back(0);
    taken.push_back(key->code);
  }
  if (!SentInOrder(taken, std::span(data, size))) std::abort();

  // The door still draws for the next console.
  door.screen.PutText(1, 2, "after", 0x0E);
  door.screen.Flush();
  CheckAnswer(ReadToEnd(*fd));
  platform::console_socket::CloseDescriptor(*fd);
  return 0;
}
