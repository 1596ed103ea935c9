// The console's reading of what a door sends: velmora-console's viewer,
// attached, gets the input as the door's whole stream, and then the door is
// gone. Whatever comes, the viewer draws on its own 80 x 25 screen, passes
// through to its terminal exactly the output of a program the door says it
// runs for this console (from ShellStart to ShellEnd, a ShellStart meanwhile
// being nothing new), gives its terminal back, and ends seeing the door gone.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "console/ConsoleViewer.h"
#include "fuzz/ConsoleWire.h"
#include "fuzz/ScratchFiles.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "platform/testing/TestHost.h"
#include "sysop_console/ConsoleClient.h"

using namespace vel;

namespace {

// The console's own terminal: nothing is typed, what is shown is kept.
class QuietTerminal final : public platform::PassThroughTerminal {
 public:
  QuietTerminal() {
    if (pipe(keys_) != 0) std::abort();
  }
  ~QuietTerminal() override {
    close(keys_[0]);
    close(keys_[1]);
  }
  void ReleaseRaw() override {
    if (released_) std::abort();
    released_ = true;
  }
  void Reclaim() override {
    if (!released_) std::abort();
    released_ = false;
  }
  void Announce(std::string_view) override { ++announced; }
  void WriteRaw(std::string_view bytes) override { shown.append(bytes); }
  int input_fd() const override { return keys_[0]; }
  platform::TerminalSize size() const override { return {30, 100}; }
  std::string term() const override { return "xterm"; }

  bool released() const { return released_; }
  std::string shown;
  int announced = 0;

 private:
  int keys_[2] = {-1, -1};
  bool released_ = false;
};

struct DoorSocket {
  DoorSocket() {
    listening = platform::console_socket::ListenAt(path, vel::platform::kNoTermination);
    if (listening.outcome != platform::console_socket::Listening::Outcome::kListening) std::abort();
  }
  ~DoorSocket() { platform::console_socket::CloseListening(path, listening.socket); }

  fuzz::ScratchFiles scratch;
  std::string path = scratch.path() + "/node1.sock";
  platform::console_socket::Listening listening;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static DoorSocket door;
  auto console = sysop_console::ConsoleClient::Connect(door.path, vel::platform::kNoTermination);
  if (!console) std::abort();
  const int door_end = accept(door.listening.socket.fd, nullptr, nullptr);
  if (door_end < 0) std::abort();
  for (std::size_t sent = 0; sent < size;) {
    const ssize_t n = send(door_end, data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) std::abort();
    sent += static_cast<std::size_t>(n);
  }
  close(door_end);

  platform::testing::TestHost host;
  QuietTerminal terminal;
  console::ConsoleViewer viewer(host.host(), *console, &terminal);
  int passes = 0;
  while (viewer.Pump()) {
    if (++passes > 100) std::abort();  // the door's end is never seen
  }
  if (!viewer.door_gone() || terminal.released()) std::abort();

  std::string expected;
  int starts = 0;
  bool running = false;
  for (const auto& frame : fuzz::WholeFrames(std::span(data, size), fuzz::kAllFrameTypes)) {
    if (frame.type == 'S' && !running) {
      running = true;
      ++starts;
    } else if (frame.type == 'O' && running) {
      expected.append(frame.payload.begin(), frame.payload.end());
    } else if (frame.type == 'E') {
      running = false;
    }
  }
  if (terminal.shown != expected || terminal.announced > starts) std::abort();
  const auto& screen = host.screen();
  if (screen.cursor_x() < 1 || screen.cursor_x() > platform::kScreenWidth || screen.cursor_y() < 1 ||
      screen.cursor_y() > platform::kScreenHeight)
    std::abort();
  return 0;
}
