#include "platform/console_socket/ConsoleSocket.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Environment.h"
#include "platform/SystemCalls.h"

namespace vel::platform::console_socket {
namespace {

constexpr std::string_view kPrefix = "node";
constexpr std::string_view kSuffix = ".sock";

std::optional<sockaddr_un> AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

int NewSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

bool ConnectSocket(int fd, const sockaddr_un& address, const Termination& termination) {
  return RetryInterrupted(termination, [&] {
           return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
         }) == 0;
}

void MakeDirectory(const std::string& directory) {
  // Each missing level is made private: the sockets inside are the SysOp's.
  for (std::size_t at = directory.find('/', 1);; at = directory.find('/', at + 1)) {
    const std::string part = directory.substr(0, at);
    if (!part.empty()) mkdir(part.c_str(), 0700);
    if (at == std::string::npos) break;
  }
}

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string Uid(std::uint32_t uid) { return "uid " + std::to_string(uid); }

// This user's subdirectory of a shared directory, checked as a private
// directory must be: lstat, so a link someone put there is no directory.
SocketPlace PrivateSubdirectory(const std::string& shared, bool make) {
  SocketPlace place{shared + "/velmora-" + std::to_string(OwnUid()), "", true};
  if (make) mkdir(place.directory.c_str(), 0700);
  struct stat st {};
  if (lstat(place.directory.c_str(), &st) != 0) {
    if (errno != ENOENT || make)
      place.refusal = place.directory + " cannot be made (" + std::strerror(errno) + ")";
    return place;
  }
  if (!S_ISDIR(st.st_mode)) {
    place.refusal = place.directory + " is not a directory (a link or a file is there)";
  } else if (st.st_uid != OwnUid()) {
    place.refusal = place.directory + " belongs to " + Uid(st.st_uid) + ", not to " + Uid(OwnUid());
  } else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    place.refusal = place.directory + " is open to other users (mode " + Octal(st.st_mode) + ")";
  }
  return place;
}

SocketPlace CheckPlace(const std::string& configured, bool make) {
  if (make) MakeDirectory(configured);
  SocketPlace place{configured, "", false};
  struct stat st {};
  if (stat(configured.c_str(), &st) != 0) {
    if (errno != ENOENT || make)
      place.refusal = configured + " cannot be made (" + std::strerror(errno) + ")";
    return place;
  }
  if (!S_ISDIR(st.st_mode)) {
    place.refusal = configured + " is not a directory";
  } else if (st.st_uid != OwnUid() && st.st_uid != 0) {
    place.refusal = configured + " belongs to " + Uid(st.st_uid) + ", not to " + TrustedUsers();
  } else if ((st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) != 0) {
    return PrivateSubdirectory(configured, make);
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    place.refusal = configured + " may be written by other users (mode " + Octal(st.st_mode) + ")";
  }
  return place;
}

int ConnectWithin(const sockaddr_un& address, int wait_ms, const Termination& termination) {
  const int fd = NewSocket();
  if (fd < 0) return -1;
  // A door whose queue is full is answering, only slowly: wait for it a
  // little, never for ever.
  timeval limit{wait_ms / 1000, (wait_ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  if (!ConnectSocket(fd, address, termination)) {
    CloseDescriptor(fd);
    return -1;
  }
  const timeval none{};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof(none));
  return fd;
}

constexpr int kConnectWaitMs = 2000;

}  // namespace

// A connected socket, non-blocking, and the program's termination its calls heed.
struct ConsoleLink::State {
  int fd;
  const Termination* termination;
  Readiness WaitFor(bool in, int timeout_ms) const {
    const Watched watched{fd, in, !in};
    return WaitOn(std::span(&watched, 1), timeout_ms).front();
  }
};

ConsoleLink::ConsoleLink(std::unique_ptr<State> state) : state_(std::move(state)) {
  SetNonBlocking(state_->fd);
}
ConsoleLink::~ConsoleLink() { CloseDescriptor(state_->fd); }
int ConsoleLink::WaitHandle() const { return state_->fd; }
std::optional<std::size_t> ConsoleLink::SendNow(std::span<const std::uint8_t> bytes) {
  return console_socket::SendNow(state_->fd, bytes, *state_->termination);
}
bool ConsoleLink::ReceiveNow(std::vector<std::uint8_t>& into, std::size_t limit) {
  return console_socket::ReceiveNow(state_->fd, into, limit, *state_->termination);
}
bool ConsoleLink::WaitToReceive(int timeout_ms) { return state_->WaitFor(true, timeout_ms).in; }
bool ConsoleLink::WaitToSend(int timeout_ms) { return state_->WaitFor(false, timeout_ms).out; }

namespace {

std::unique_ptr<ConsoleLink> LinkOn(int fd, const Termination& termination) {
  return std::make_unique<ConsoleLink>(
      std::make_unique<ConsoleLink::State>(ConsoleLink::State{fd, &termination}));
}

}  // namespace

// The listening socket and the path it was bound at.
struct ConsoleListener::State {
  std::string path;
  BoundSocket socket;
  const Termination* termination;
};

ConsoleListener::ConsoleListener(std::unique_ptr<State> state) : state_(std::move(state)) {}
ConsoleListener::~ConsoleListener() { CloseListening(state_->path, state_->socket); }
int ConsoleListener::WaitHandle() const { return state_->socket.fd; }

ConsoleListener::Taken ConsoleListener::Accept() {
  for (;;) {
    const Accepted accepted = AcceptConnection(state_->socket.fd, *state_->termination);
    if (accepted.outcome == Accepted::Outcome::kNone) return {};
    if (accepted.outcome == Accepted::Outcome::kOutOfResources)
      return Taken{Taken::Outcome::kOutOfResources, nullptr};
    if (PeerIsTrusted(accepted.fd))
      return Taken{Taken::Outcome::kConnection, LinkOn(accepted.fd, *state_->termination)};
    CloseDescriptor(accepted.fd);
  }
}

DoorConnection ConnectToDoor(const std::string& path, const Termination& termination) {
  const auto fd = ConnectTo(path, termination);
  if (!fd) return {};
  if (!PeerIsTrusted(*fd)) {
    const auto uid = PeerUid(*fd);
    CloseDescriptor(*fd);
    return DoorConnection{nullptr, "Refusing " + path + ": the socket is held by " +
                                       (uid ? Uid(*uid) : std::string("an unknown user")) + ", not by " +
                                       TrustedUsers()};
  }
  return DoorConnection{LinkOn(*fd, termination), ""};
}

ListenerOpening ListenForConsoles(const std::string& path, const Termination& termination) {
  Listening listening = ListenAt(path, termination);
  if (listening.outcome != Listening::Outcome::kListening)
    return ListenerOpening{listening.outcome, nullptr, listening.problem};
  return ListenerOpening{listening.outcome,
                         std::make_unique<ConsoleListener>(std::make_unique<ConsoleListener::State>(
                             ConsoleListener::State{path, listening.socket, &termination})),
                         ""};
}

std::string ConsoleDirectory(const Environment& env, const std::string& config_dir,
                             const std::string& configured) {
  if (auto dir = env.Get("VELMORA_CONSOLE_DIR"); dir && !dir->empty()) return *dir;
  if (!configured.empty()) return configured;
  if (auto runtime = env.Get("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) return *runtime + "/velmora";
  std::string base = config_dir;
  std::replace(base.begin(), base.end(), '\\', '/');
  return base + "run";
}

std::string ConsoleSocketPath(const std::string& directory, int node) {
  return directory + "/" + std::string(kPrefix) + std::to_string(node) + std::string(kSuffix);
}

std::string WhereConsolesLook() {
  return "The socket is looked for where the door makes it: in VELMORA_CONSOLE_DIR, else in\n"
         "Velmora.ini's console_directory, else in $XDG_RUNTIME_DIR/velmora, else in run\n"
         "beside Velmora.Cfg (in VEL, else here).\n";
}

std::vector<int> ConsoleNodes(const std::string& directory) {
  std::vector<int> nodes;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return nodes;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
    const std::string_view digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    nodes.push_back(std::stoi(std::string(digits)));
  }
  closedir(dir);
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

SocketPlace PrepareSocketDirectory(const std::string& configured) { return CheckPlace(configured, true); }

SocketPlace FindSocketDirectory(const std::string& configured) { return CheckPlace(configured, false); }

Listening ListenAt(const std::string& path, const Termination& termination) {
  Listening result;
  const auto address = AddressOf(path);
  if (!address) {
    result.problem = path + " is too long for a socket";
    return result;
  }
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      result.problem = path + " is not a socket (left alone)";
      return result;
    }
    if (SomeoneListensAt(path, termination)) {
      result.outcome = Listening::Outcome::kHeld;
      return result;
    }
    unlink(path.c_str());  // left by a door that was killed
  }

  const int fd = NewSocket();
  if (fd < 0) {
    result.problem = path + " cannot be opened (" + std::strerror(errno) + ")";
    return result;
  }
  // The socket file is created with the mode the umask leaves; bind under a
  // umask that leaves only the owner's bits, so there is no moment in which
  // another user could connect.
  const mode_t old_mask = umask(0177);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
  const int bind_error = errno;
  umask(old_mask);
  if (bound < 0) {
    CloseDescriptor(fd);
    // Another door came first, between the look and the bind.
    if (bind_error == EADDRINUSE) {
      result.outcome = Listening::Outcome::kHeld;
    } else {
      result.problem = path + " cannot be opened (" + std::strerror(bind_error) + ")";
    }
    return result;
  }
  struct stat made {};
  if (listen(fd, 8) < 0 || lstat(path.c_str(), &made) != 0) {
    result.problem = path + " cannot be opened (" + std::strerror(errno) + ")";
    unlink(path.c_str());
    CloseDescriptor(fd);
    return result;
  }
  SetNonBlocking(fd);
  result.outcome = Listening::Outcome::kListening;
  result.socket =
      BoundSocket{fd, static_cast<std::uint64_t>(made.st_dev), static_cast<std::uint64_t>(made.st_ino)};
  return result;
}

void CloseListening(const std::string& path, BoundSocket& socket) {
  if (socket.fd < 0) return;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == socket.device &&
      static_cast<std::uint64_t>(st.st_ino) == socket.inode)
    unlink(path.c_str());
  CloseDescriptor(socket.fd);
  socket = BoundSocket{};
}

std::optional<int> ConnectTo(const std::string& path, const Termination& termination) {
  const auto address = AddressOf(path);
  if (!address) return std::nullopt;
  const int fd = ConnectWithin(*address, kConnectWaitMs, termination);
  if (fd < 0) return std::nullopt;
  return fd;
}

bool SomeoneListensAt(const std::string& path, const Termination& termination) {
  const auto address = AddressOf(path);
  if (!address) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const bool answers = ConnectSocket(fd, *address, termination) || errno == EAGAIN;
  CloseDescriptor(fd);
  return answers;
}

std::optional<std::uint32_t> PeerUid(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
  return static_cast<std::uint32_t>(credentials.uid);
}

bool PeerIsTrusted(int fd) {
  const auto uid = PeerUid(fd);
  return uid && (*uid == OwnUid() || *uid == 0);
}

std::uint32_t OwnUid() { return static_cast<std::uint32_t>(geteuid()); }

std::string TrustedUsers() { return OwnUid() == 0 ? "root (uid 0)" : Uid(OwnUid()) + " or root"; }

void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void CloseDescriptor(int fd) {
  if (fd >= 0) close(fd);
}

std::optional<std::size_t> SendNow(int fd, std::span<const std::uint8_t> bytes,
                                   const Termination& termination) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const auto n = UnlessWouldBlock(termination, [&] {
      return send(fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    });
    if (!n) break;
    if (*n <= 0) return std::nullopt;
    sent += static_cast<std::size_t>(*n);
  }
  return sent;
}

bool ReceiveNow(int fd, std::vector<std::uint8_t>& into, std::size_t limit, const Termination& termination) {
  std::array<std::uint8_t, 4096> buffer;
  std::size_t taken = 0;
  while (taken < limit) {
    const auto n =
        UnlessWouldBlock(termination, [&] { return recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT); });
    if (!n) return true;
    if (*n <= 0) return false;
    taken += static_cast<std::size_t>(*n);
    into.insert(into.end(), buffer.begin(), buffer.begin() + *n);
    // A short read took all that had come: asking again would find nothing,
    // and an end behind the data keeps the socket readable for the next wait.
    if (static_cast<std::size_t>(*n) < buffer.size()) return true;
  }
  return true;
}

Accepted AcceptConnection(int listener_fd, const Termination& termination) {
  for (;;) {
    const auto accepted = UnlessWouldBlock(
        termination, [&] { return accept4(listener_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); });
    if (!accepted) return {};
    if (*accepted >= 0) return Accepted{Accepted::Outcome::kConnection, *accepted};
    // One that gave up while queued: the next may be waiting.
    if (errno == ECONNABORTED) continue;
    return Accepted{Accepted::Outcome::kOutOfResources, -1};
  }
}

std::vector<Readiness> WaitOn(std::span<const Watched> watched, int timeout_ms) {
  std::vector<pollfd> fds;
  fds.reserve(watched.size());
  for (const Watched& w : watched)
    fds.push_back(pollfd{w.fd, static_cast<short>((w.in ? POLLIN : 0) | (w.out ? POLLOUT : 0)), 0});
  std::vector<Readiness> ready(watched.size());
  if (PollReady(fds.data(), fds.size(), timeout_ms) <= 0) return ready;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    ready[i].in = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    ready[i].out = (fds[i].revents & POLLOUT) != 0;
  }
  return ready;
}

std::optional<long> ReadNow(int fd, std::span<std::uint8_t> into, const Termination& termination) {
  const auto n = UnlessWouldBlock(termination, [&] { return read(fd, into.data(), into.size()); });
  if (!n) return std::nullopt;
  return static_cast<long>(*n);
}

std::optional<long> WriteNow(int fd, std::span<const std::uint8_t> bytes, const Termination& termination) {
  const auto n = UnlessWouldBlock(termination, [&] { return write(fd, bytes.data(), bytes.size()); });
  if (!n) return std::nullopt;
  return static_cast<long>(*n);
}

}  // namespace vel::platform::console_socket
