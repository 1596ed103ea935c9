// The console transport heeds the program's own termination: a console
// that waits to connect to a door too busy to take it (its queue full)
// stops waiting once a signal comes after the end was asked for.

#include "platform/console_socket/ConsoleSocket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/SettableTermination.h"
#include "platform/testing/TempDirectory.h"
#include "tests/support/InterruptingSignal.h"

namespace vel::platform::console_socket {
namespace {

// Connections that wait in the listener's queue, never taken, until it is full.
class FullQueue {
 public:
  explicit FullQueue(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    for (int i = 0; i < 64; ++i) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        full_ = errno == EAGAIN;
        close(fd);
        return;
      }
      fds_.push_back(fd);
    }
  }
  ~FullQueue() {
    for (const int fd : fds_) close(fd);
  }
  FullQueue(const FullQueue&) = delete;
  FullQueue& operator=(const FullQueue&) = delete;
  bool full() const { return full_; }

 private:
  std::vector<int> fds_;
  bool full_ = false;
};

TEST(ConsoleSocket, AConnectThatASignalInterruptsEndsOnceTheProgramIsAskedToEnd) {
  const testing::InterruptingSignal signal;
  testing::TempDirectory dir;
  const std::string path = dir.path() + "/node1.sock";
  Listening door = ListenAt(path, kNoTermination);
  ASSERT_EQ(door.outcome, Listening::Outcome::kListening) << door.problem;
  const FullQueue queue(path);
  ASSERT_TRUE(queue.full());

  testing::SettableTermination termination;
  termination.Request();
  std::atomic<bool> returned{false};
  std::optional<int> connected;
  std::thread console([&] {
    connected = ConnectTo(path, termination);
    returned = true;
  });
  // A door that takes its consoles after all is what ends a connect that ignored the request.
  const bool in_time = testing::SignalUntil(console, returned, [&] {
    for (Accepted taken = AcceptConnection(door.socket.fd, kNoTermination);
         taken.outcome == Accepted::Outcome::kConnection;
         taken = AcceptConnection(door.socket.fd, kNoTermination))
      CloseDescriptor(taken.fd);
  });
  console.join();
  EXPECT_TRUE(in_time) << "the connect went on after the end was asked for";
  EXPECT_FALSE(connected.has_value());
  if (connected) CloseDescriptor(*connected);
  CloseListening(path, door.socket);
}

}  // namespace
}  // namespace vel::platform::console_socket
