/*
 * Forks a child that serves a Unix socket one connection at a time and copies what it reads into a
 * pipe to the test. The child's first byte on that pipe says that it listens, and the constructor
 * takes it off. ReceivedAfter gathers the rest in received_ and counts end marks there.
 */
#include "tests/support/ForeignListener.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace vel::platform::testing {
namespace {

// The mark shares one stream with the peers' bytes and is found by searching, so what a test sends
// must not contain it.
constexpr std::string_view kClosed = "<closed>";

// Runs in the child until it is killed or a report fails. The group is dropped before the user,
// because without root's uid the process could no longer change its gid.
[[noreturn]] void Listen(const std::string& path, const std::vector<std::uint8_t>& greeting, int report) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zeroed and one byte is held back, so the path stays terminated; a longer one is
  // cut.
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  // Bound as root, where the directory lets nobody else; listening makes the
  // socket the stranger's.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      setgid(ForeignListener::kUid) != 0 || setuid(ForeignListener::kUid) != 0 || listen(fd, 8) != 0)
    _exit(1);
  if (write(report, "R", 1) != 1) _exit(1);
  for (;;) {
    const int peer = accept(fd, nullptr, nullptr);
    if (peer < 0) continue;
    // MSG_NOSIGNAL keeps a peer that has already hung up from ending the child by SIGPIPE.
    [[maybe_unused]] const ssize_t greeted = send(peer, greeting.data(), greeting.size(), MSG_NOSIGNAL);
    char buffer[4096];
    for (ssize_t n; (n = read(peer, buffer, sizeof(buffer))) > 0;) {
      if (write(report, buffer, static_cast<std::size_t>(n)) != n) _exit(1);
    }
    if (write(report, kClosed.data(), kClosed.size()) < 0) _exit(1);
    close(peer);
  }
}

}  // namespace

ForeignListener::ForeignListener(const std::string& path, std::vector<std::uint8_t> greeting) {
  int fds[2];
  if (pipe(fds) != 0) return;
  child_ = fork();
  if (child_ == 0) {
    close(fds[0]);
    Listen(path, greeting, fds[1]);
  }
  // With the parent's write end closed, the child's death shows as end of file on the pipe.
  close(fds[1]);
  report_fd_ = fds[0];
  if (child_ < 0) return;
  pollfd p{report_fd_, POLLIN, 0};
  char mark = 0;
  // A child that fails to set up ends the pipe, so read gives 0 and ready_ stays false without the
  // full ten seconds passing.
  ready_ = poll(&p, 1, 10'000) == 1 && read(report_fd_, &mark, 1) == 1 && mark == 'R';
}

ForeignListener::~ForeignListener() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (report_fd_ >= 0) close(report_fd_);
}

// The count runs from the object's creation, since received_ is never cleared: after waiting for 1
// connection, ask for 2 to wait for the next.
std::string ForeignListener::ReceivedAfter(int connections, int wait_ms) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  const auto ended = [&] {
    // The whole text is searched afresh, as a mark may be split between two reads.
    int count = 0;
    for (std::size_t at = received_.find(kClosed); at != std::string::npos;
         at = received_.find(kClosed, at + 1))
      ++count;
    return count >= connections;
  };
  while (!ended()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{report_fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) != 1) break;
    char buffer[4096];
    const ssize_t n = read(report_fd_, buffer, sizeof(buffer));
    if (n <= 0) break;
    received_.append(buffer, static_cast<std::size_t>(n));
  }
  return received_;
}

}  // namespace vel::platform::testing
