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

// VELMORA_CONSOLE_DIR, else $XDG_RUNTIME_DIR/velmora, else "run" in the
// configuration directory (config_dir: "" for the current one, else ending
// in a separator).
std::string ConsoleDirectory(const Environment& env, const std::string& config_dir);
std::string ConsoleSocketPath(const std::string& directory, int node);

// The nodes with a socket in the directory, in ascending order.
std::vector<int> ConsoleNodes(const std::string& directory);

// A listening socket at path, mode 0600, in a directory created with mode
// 0700 when missing. A socket left by a door that was killed is replaced;
// one that answers belongs to a running door and is left alone (nullopt).
std::optional<int> ListenAt(const std::string& path);

// Connects to a door's socket; nullopt when nothing answers there.
std::optional<int> ConnectTo(const std::string& path);

// The connected peer runs as this process's user or as root.
bool PeerIsTrusted(int fd);

void SetNonBlocking(int fd);

// What the socket takes now of pending, sent and taken off its front without
// waiting; false once the peer is gone.
bool SendPending(int fd, std::vector<std::uint8_t>& pending);
// What the peer has sent, up to about limit bytes, fed to reader without
// waiting; false once the peer has gone or sent something that makes no sense.
bool ReceiveFrames(int fd, FrameReader& reader, std::size_t limit);
void CloseDescriptor(int fd);

}  // namespace vel::platform::console
