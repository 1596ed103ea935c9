#pragma once
// The console's transport: where a door's console socket lives and how both
// sides reach it (a Unix-domain socket per node, only for the door's own
// user and root; on Windows a named pipe per node, win32/), and the
// non-blocking sends, receives and waits on it. What the bytes mean is the
// console library's (sysop_console/). A call that a signal interrupts is
// made again unless the program's termination (the host's, given here) has
// been asked for: then it ends as one that found nothing, and the caller's
// wait sees the end.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ServedMeanwhile.h"

namespace vel::platform {
class Environment;
class Termination;
}  // namespace vel::platform

namespace vel::platform::console_socket {

// VELMORA_CONSOLE_DIR, else the settings file's directory (configured, when
// not empty), else $XDG_RUNTIME_DIR/velmora, else "run" in the configuration
// directory (config_dir: "" for the current one, else ending in a separator).
std::string ConsoleDirectory(const Environment& env, const std::string& config_dir,
                             const std::string& configured = {});
std::string ConsoleSocketPath(const std::string& directory, int node);
// How a console finds the door's socket, for a console that finds none (lines).
std::string WhereConsolesLook();

// Where the sockets of a console directory are. The directory must be this
// user's or root's and closed to other writers: anyone who may write there
// could put a false door in place. A shared directory (everyone may write,
// sticky, as /tmp) is used through this user's own subdirectory of it,
// velmora-<uid>: a real directory of this user's that nobody else may enter.
struct SocketPlace {
  std::string directory;  // the sockets' directory (it may not exist yet for a console)
  std::string refusal;    // why no socket may be there (one sentence); empty when usable
  bool shared = false;    // directory is this user's subdirectory of a shared one
};
// The door's side: missing directories are made, mode 0700.
SocketPlace PrepareSocketDirectory(const std::string& configured);
// The console's side: the same checks, nothing made.
SocketPlace FindSocketDirectory(const std::string& configured);

// The nodes with a socket in the directory, in ascending order.
std::vector<int> ConsoleNodes(const std::string& directory);

// A socket file as bound: it is removed only while its path still names it,
// so a door never removes the socket of a later door on its node.
struct BoundSocket {
  int fd = -1;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

struct Listening {
  enum class Outcome {
    kListening,
    kHeld,    // a running door answers there
    kFailed,  // no socket can be made there (problem says why)
  };
  Outcome outcome = Outcome::kFailed;
  BoundSocket socket;
  std::string problem;
};
// A listening socket at path, mode 0600, non-blocking; the directory must
// exist. A socket left by a door that was killed is replaced; one that
// answers belongs to a running door and is left alone.
Listening ListenAt(const std::string& path, const Termination& termination);
// Closes the listening socket and removes its file if the path still names it.
void CloseListening(const std::string& path, BoundSocket& socket);

// One connection between a door and a console, as either end holds it:
// sends and receives that never wait, and what a wait watches for it. What
// it holds is the host's (a socket here, a pipe on Windows); no virtual
// calls, so that a door out of descriptors makes no sanitizer check that
// needs one.
class ConsoleLink {
 public:
  struct State;  // the host's
  explicit ConsoleLink(std::unique_ptr<State> state);
  ~ConsoleLink();
  ConsoleLink(const ConsoleLink&) = delete;
  ConsoleLink& operator=(const ConsoleLink&) = delete;

  // Readable when the peer has sent or gone: a descriptor (on Windows the
  // event of the pending read, platform/win32/Win32WaitHandle.h), the same
  // for the link's life.
  int WaitHandle() const;
  // As SendNow and ReceiveNow below.
  std::optional<std::size_t> SendNow(std::span<const std::uint8_t> bytes);
  bool ReceiveNow(std::vector<std::uint8_t>& into, std::size_t limit);
  // Waits up to timeout_ms until the peer's bytes (or its end) are there,
  // or until the link takes bytes again; false when the time ran out.
  bool WaitToReceive(int timeout_ms);
  bool WaitToSend(int timeout_ms);

 private:
  std::unique_ptr<State> state_;
};

struct DoorConnection {
  std::unique_ptr<ConsoleLink> link;  // null: no door answers, or refusal
  // Why what answers is not trusted, naming the path and whom it runs as:
  // it could read the SysOp's keys and write to his terminal.
  std::string refusal;
};
// A console's connection to the door at path, once it is known to run as
// this user or root (on Windows: this user, an administrator or SYSTEM).
DoorConnection ConnectToDoor(const std::string& path, const Termination& termination);

// A door's listening end of its node's socket: consoles of the door's own
// user or root only (another's connection is closed as it is taken).
// Closing it removes the socket file while its path still names it.
class ConsoleListener {
 public:
  struct State;  // the host's
  explicit ConsoleListener(std::unique_ptr<State> state);
  ~ConsoleListener();
  ConsoleListener(const ConsoleListener&) = delete;
  ConsoleListener& operator=(const ConsoleListener&) = delete;

  // Readable while a console waits to be taken; the same for the
  // listener's life.
  int WaitHandle() const;
  struct Taken {
    enum class Outcome {
      kNone,            // nobody waits
      kConnection,      // link: the console's connection
      kOutOfResources,  // out of descriptors or memory: the console stays waiting
    };
    Outcome outcome = Outcome::kNone;
    std::unique_ptr<ConsoleLink> link;
  };
  // The next waiting console, without waiting.
  Taken Accept();

 private:
  std::unique_ptr<State> state_;
};

struct ListenerOpening {
  Listening::Outcome outcome = Listening::Outcome::kFailed;
  std::unique_ptr<ConsoleListener> listener;  // kListening only
  std::string problem;                        // kFailed: why
};
// As ListenAt, as a listener.
ListenerOpening ListenForConsoles(const std::string& path, const Termination& termination);

// Connects to a door's socket; nullopt when nothing answers there. A door
// too busy to take the connection (its queue full) counts as answering for
// SomeoneListensAt and makes ConnectTo wait a little.
std::optional<int> ConnectTo(const std::string& path, const Termination& termination);
bool SomeoneListensAt(const std::string& path, const Termination& termination);

// The user the connected peer runs as (for the connecting side: the one that
// made the listening socket).
std::optional<std::uint32_t> PeerUid(int fd);
// The connected peer runs as this process's user or as root.
bool PeerIsTrusted(int fd);
std::uint32_t OwnUid();
// Whom both ends trust, for messages: "uid 1000 or root", or "root (uid 0)".
std::string TrustedUsers();

void SetNonBlocking(int fd);

// What the socket takes now of bytes, without waiting (0 when it is full);
// nothing once the peer is gone.
std::optional<std::size_t> SendNow(int fd, std::span<const std::uint8_t> bytes,
                                   const Termination& termination);
// What the peer has sent, up to about limit bytes, appended to into without
// waiting; false once the peer has gone (an end that follows data is told by
// the next call, the socket staying readable).
bool ReceiveNow(int fd, std::vector<std::uint8_t>& into, std::size_t limit, const Termination& termination);

// A connection waiting at a listening socket, taken without waiting.
struct Accepted {
  enum class Outcome {
    kNone,            // nobody waits
    kConnection,      // fd: the connection, non-blocking
    kOutOfResources,  // out of descriptors or memory: the connection stays queued
  };
  Outcome outcome = Outcome::kNone;
  int fd = -1;
};
Accepted AcceptConnection(int listener_fd, const Termination& termination);

// One wait on several descriptors, up to timeout_ms (-1: no limit, 0: a
// look); a signal ends it with nothing ready. in: readable, hung up or failed.
struct Watched {
  int fd = -1;
  bool in = false;
  bool out = false;
};
struct Readiness {
  bool in = false;
  bool out = false;
};
std::vector<Readiness> WaitOn(std::span<const Watched> watched, int timeout_ms);
// One wait on the waiter's own descriptors and, beside them, the handles of
// what it serves meanwhile, ended by the time something of theirs is due;
// they are served right after it. The readiness of the waiter's own, in
// their order.
inline std::vector<Readiness> WaitServing(std::vector<Watched> own, int timeout_ms,
                                          const ServedMeanwhile& meanwhile) {
  const std::size_t own_count = own.size();
  if (!meanwhile.empty()) {
    for (const int fd : meanwhile.handles()) own.push_back({fd, true, false});
  }
  std::vector<Readiness> ready = WaitOn(own, meanwhile.WaitMs(timeout_ms));
  std::vector<int> others_ready;
  for (std::size_t i = own_count; i < own.size(); ++i) {
    if (ready[i].in) others_ready.push_back(own[i].fd);
  }
  ready.resize(own_count);
  meanwhile.AfterWait(others_ready);
  return ready;
}
// A read or write that does not wait: the count (0 or less: ended or
// failed), nothing when the descriptor is not ready.
std::optional<long> ReadNow(int fd, std::span<std::uint8_t> into, const Termination& termination);
std::optional<long> WriteNow(int fd, std::span<const std::uint8_t> bytes, const Termination& termination);
void CloseDescriptor(int fd);

}  // namespace vel::platform::console_socket
