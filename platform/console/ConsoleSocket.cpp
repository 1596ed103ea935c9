/*
 * Finds, opens and serves the Unix-domain sockets between doors and consoles. ConsoleDirectory and
 * ConsoleSocketPath give the place, ConsoleNodes lists what is there, and ListenAt and ConnectTo
 * make the two ends; the caller owns the descriptor it gets. SendPending and ReceiveFrames then
 * move bytes without waiting, keeping what is unsent in the caller's vector and what has arrived
 * in its FrameReader.
 */
#include "platform/console/ConsoleSocket.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/Environment.h"

namespace vel::platform::console {
namespace {

constexpr std::string_view kPrefix = "node";
constexpr std::string_view kSuffix = ".sock";

std::optional<sockaddr_un> AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its closing zero byte, which the copy below takes along. A longer
  // path is refused, since a cut one would name another file.
  if (path.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

int NewSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

bool ConnectSocket(int fd, const sockaddr_un& address) {
  int result;
  do {
    result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  } while (result < 0 && errno == EINTR);
  return result == 0;
}

// For /a/b this makes /a, then /a/b: the last find gives npos, and substr then yields the whole
// path. Results of mkdir are not looked at, as a level that exists also reports an error; a
// directory that could not be made shows up when bind fails.
void MakeDirectory(const std::string& directory) {
  // Each missing level is made private: the sockets inside are the SysOp's.
  for (std::size_t at = directory.find('/', 1);; at = directory.find('/', at + 1)) {
    const std::string part = directory.substr(0, at);
    if (!part.empty()) mkdir(part.c_str(), 0700);
    if (at == std::string::npos) break;
  }
}

}  // namespace

std::string ConsoleDirectory(const Environment& env, const std::string& config_dir) {
  if (auto dir = env.Get("VELMORA_CONSOLE_DIR"); dir && !dir->empty()) return *dir;
  if (auto runtime = env.Get("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) return *runtime + "/velmora";
  std::string base = config_dir;
  std::replace(base.begin(), base.end(), '\\', '/');
  return base + "run";
}

std::string ConsoleSocketPath(const std::string& directory, int node) {
  return directory + "/" + std::string(kPrefix) + std::to_string(node) + std::string(kSuffix);
}

// Goes by file names alone and connects to nothing, so the socket of a door that was killed is
// listed too. A directory that cannot be opened gives an empty list.
std::vector<int> ConsoleNodes(const std::string& directory) {
  std::vector<int> nodes;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return nodes;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
    const std::string_view digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // At most five digits, so stoi gets no more than 99999 and cannot overflow; node.sock has no
    // digits and is passed over.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    nodes.push_back(std::stoi(std::string(digits)));
  }
  closedir(dir);
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

std::optional<int> ListenAt(const std::string& path) {
  const auto address = AddressOf(path);
  if (!address) return std::nullopt;
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) MakeDirectory(path.substr(0, slash));

  struct stat st {};
  // lstat does not follow a symbolic link, so a link at this path counts as something other than a
  // socket and is left in place.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return std::nullopt;  // not ours to remove
    // Only a connection attempt tells a running door from a leftover file, and the file must be
    // gone before bind, which fails on an existing path.
    if (auto live = ConnectTo(path)) {
      CloseDescriptor(*live);
      return std::nullopt;
    }
    unlink(path.c_str());  // left by a door that was killed
  }

  const int fd = NewSocket();
  if (fd < 0) return std::nullopt;
  // The socket file is created with the mode the umask leaves; bind under a
  // umask that leaves only the owner's bits, so there is no moment in which
  // another user could connect.
  const mode_t old_mask = umask(0177);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
  // The umask belongs to the whole process, so it is put back before the result of bind is
  // examined, on failure as well.
  umask(old_mask);
  if (bound < 0 || listen(fd, 4) < 0) {
    CloseDescriptor(fd);
    return std::nullopt;
  }
  SetNonBlocking(fd);
  return fd;
}

std::optional<int> ConnectTo(const std::string& path) {
  const auto address = AddressOf(path);
  if (!address) return std::nullopt;
  const int fd = NewSocket();
  if (fd < 0) return std::nullopt;
  if (!ConnectSocket(fd, *address)) {
    CloseDescriptor(fd);
    return std::nullopt;
  }
  return fd;
}

// The kernel supplies the peer's user id, so nothing the peer sends has a part in it. If it cannot
// be had, the answer is no.
bool PeerIsTrusted(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == geteuid() || credentials.uid == 0;
}

void SetNonBlocking(int fd) {
  // The present flags are read first because F_SETFL replaces the whole set.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void CloseDescriptor(int fd) {
  if (fd >= 0) close(fd);
}

// True means the peer is still there, not that everything went out. If 6 of 10 bytes are taken and
// the socket is then full, 4 stay in pending for the next call. MSG_NOSIGNAL turns a write to a
// closed peer into an error instead of a SIGPIPE.
bool SendPending(int fd, std::vector<std::uint8_t>& pending) {
  while (!pending.empty()) {
    const ssize_t n = send(fd, pending.data(), pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    pending.erase(pending.begin(), pending.begin() + n);
  }
  return true;
}

bool ReceiveFrames(int fd, FrameReader& reader, std::size_t limit) {
  std::array<std::uint8_t, 4096> buffer;
  std::size_t taken = 0;
  // The limit is tested between reads, so it can be passed by up to 4095 bytes: with a limit of
  // 5000, two full reads take 8192. A limit of 0 reads nothing and returns true.
  while (taken < limit) {
    const ssize_t n = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    taken += static_cast<std::size_t>(n);
    if (!reader.Feed(std::span(buffer.data(), static_cast<std::size_t>(n)))) return false;
  }
  return true;
}

}  // namespace vel::platform::console
