#pragma once
// The console's transport on Windows: a named pipe per node, Debian's Wine
// (like older Windows) having no Unix-domain sockets. Its name is made from
// the node's place in the console directory (ConsoleSocketPath, where an
// empty marker file says a door listens): "\\.\pipe\velmora-" and 16 hex
// digits of a hash of that path, absolute, in lower case, with "\". Only
// this user and the administrators may open it (an explicit, protected
// DACL), no other machine may (PIPE_REJECT_REMOTE_CLIENTS), and the door
// makes its first instance with FILE_FLAG_FIRST_PIPE_INSTANCE, so that a
// pipe another user made first under the name is found, not joined. The
// console opens it only at the identification level (a server cannot act
// as the SysOp) and trusts it only when the process that serves it runs as
// this user, SYSTEM or an administrator.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/console_socket/ConsoleSocket.h"

namespace vel::platform::console_socket::win32 {

// A link on a connected pipe handle, which it then owns.
std::unique_ptr<ConsoleLink> LinkOnPipe(void* connected_pipe);

// The pipe's name for a node's path.
std::string PipeNameOf(const std::string& node_path);

// The pipe's security as SDDL: full access for the user whose SID is given
// and for the administrators, nothing for anyone else, nothing inherited.
std::wstring PipeSecurity(const std::wstring& user_sid);
// This process's user as a SID string ("S-1-5-21-...").
std::wstring OwnUserSid();

// Who runs the process that serves a pipe.
struct PipeServer {
  unsigned long pid = 0;
  std::wstring user_sid;       // empty when it cannot be read
  bool administrator = false;  // the administrators' group is enabled in its token
};
std::optional<PipeServer> ServerOf(void* pipe);
// A console talks to a door that runs as its own user, as SYSTEM (a BBS
// run as a service) or as an administrator.
bool TrustsServer(const PipeServer& server, const std::wstring& own_sid);
// "DOMAIN\name (S-1-5-...)", or the SID alone.
std::string UserName(const std::wstring& sid);

// A door's listening pipe: always one instance waiting for a console. The
// pipe's DACL keeps out every other user but the administrators.
class PipeListener {
 public:
  struct Made {
    std::unique_ptr<PipeListener> listener;
    bool held = false;    // the name is taken (another door's, or another user's)
    std::string problem;  // neither: why no pipe could be made
  };
  static Made Listen(const std::string& node_path);
  ~PipeListener();
  PipeListener(const PipeListener&) = delete;
  PipeListener& operator=(const PipeListener&) = delete;

  // Signalled once a console has connected to the waiting instance.
  int WaitHandle() const;
  // The connected console (kNone when none has come); the next instance
  // then waits. kOutOfResources when no next one can be made (the console
  // stays connected and is taken at a later look).
  ConsoleListener::Taken Accept();

 private:
  struct Instance;
  PipeListener(std::string node_path, void* first_instance);

  std::string node_path_;
  void* connected_;  // the event of the waiting instance's connection, owned
  std::unique_ptr<Instance> waiting_;
  bool marked_ = true;  // the marker was made (and is removed at the end)
};

}  // namespace vel::platform::console_socket::win32
