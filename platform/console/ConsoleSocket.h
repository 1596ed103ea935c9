#pragma once
// Where a door's console socket lives and how both sides reach it: a
// Unix-domain socket per node, only for the door's own user (and root).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/ConsoleProtocol.h"

namespace vel::platform {
class Environment;
}

namespace vel::platform::console {

// VELMORA_CONSOLE_DIR, else the settings file's directory (configured, when
// not empty), else $XDG_RUNTIME_DIR/velmora, else "run" in the configuration
// directory (config_dir: "" for the current one, else ending in a separator).
std::string ConsoleDirectory(const Environment& env, const std::string& config_dir,
                             const std::string& configured = {});
std::string ConsoleSocketPath(const std::string& directory, int node);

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
Listening ListenAt(const std::string& path);
// Closes the listening socket and removes its file if the path still names it.
void CloseListening(const std::string& path, BoundSocket& socket);

// Connects to a door's socket; nullopt when nothing answers there. A door
// too busy to take the connection (its queue full) counts as answering for
// SomeoneListensAt and makes ConnectTo wait a little.
std::optional<int> ConnectTo(const std::string& path);
bool SomeoneListensAt(const std::string& path);

// The user the connected peer runs as (for the connecting side: the one that
// made the listening socket).
std::optional<std::uint32_t> PeerUid(int fd);
// The connected peer runs as this process's user or as root.
bool PeerIsTrusted(int fd);
std::uint32_t OwnUid();
// Whom both ends trust, for messages: "uid 1000 or root", or "root (uid 0)".
std::string TrustedUsers();

void SetNonBlocking(int fd);

// What the socket takes now of pending, sent and taken off its front without
// waiting; false once the peer is gone.
bool SendPending(int fd, std::vector<std::uint8_t>& pending);
// What the peer has sent, up to about limit bytes, fed to reader without
// waiting; false once the peer has gone or sent something that makes no sense.
bool ReceiveFrames(int fd, FrameReader& reader, std::size_t limit);
void CloseDescriptor(int fd);

}  // namespace vel::platform::console
