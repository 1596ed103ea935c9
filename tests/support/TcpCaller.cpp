#include "tests/support/TcpCaller.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vel::platform::testing {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

bool TcpCaller::Connect(int port) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms_);
  while (std::chrono::steady_clock::now() < give_up) {
    // Not inherited by programs a test starts later: a hang-up must reach the door.
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    close(fd_);
    fd_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

template <typename Arrived>
bool TcpCaller::ReadUntilArrived(Arrived arrived) {
  char buffer[4096];
  while (!arrived()) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, wait_ms_) <= 0) return false;
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

bool TcpCaller::ReadUntil(const std::string& text) {
  return ReadUntilArrived([&] { return received_.find(text) != std::string::npos; });
}

bool TcpCaller::ReadUntilPlain(const std::string& text) {
  return ReadUntilArrived([&] { return PlainCallerText(received_).find(text) != std::string::npos; });
}

bool TcpCaller::ReadUntilReceived(const std::function<bool(const std::string& received)>& arrived) {
  return ReadUntilArrived([&] { return arrived(received_); });
}

void TcpCaller::ReadFor(int ms) {
  char buffer[4096];
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    received_.append(buffer, static_cast<std::size_t>(n));
  }
}

bool TcpCaller::ReadSome(int ms) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return false;
  char buffer[4096];
  const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  received_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

void TcpCaller::Send(const std::string& text) { send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }

void TcpCaller::Hang() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::string WithoutTelnet(std::string_view received) {
  constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;
  std::string text;
  for (std::size_t i = 0; i < received.size(); ++i) {
    const auto c = static_cast<unsigned char>(received[i]);
    if (c != kIac) {
      text += received[i];
      continue;
    }
    if (i + 1 >= received.size()) break;
    const auto command = static_cast<unsigned char>(received[i + 1]);
    if (command == kIac) {
      text += received[++i];
    } else if (command == kSb) {
      while (i + 1 < received.size() && !(static_cast<unsigned char>(received[i]) == kIac &&
                                          static_cast<unsigned char>(received[i + 1]) == kSe))
        ++i;
      ++i;
    } else {
      i += (command >= kWill && command <= kDont) ? 2 : 1;
    }
  }
  return text;
}

std::string PlainCallerText(std::string_view received) {
  const std::string bytes = WithoutTelnet(received);
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~')) ++i;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

std::string TcpCaller::ReceivedText() const { return WithoutTelnet(received_); }

}  // namespace vel::platform::testing
