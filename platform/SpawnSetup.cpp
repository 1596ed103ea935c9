/*
 * Gathers the file actions and attributes for a posix_spawn call and maps a failed start's errno
 * value to a DOS error code. The actions run in the child in the order they were added, so
 * CloseFrom belongs after any Duplicate whose source it would close.
 */
#include "platform/SpawnSetup.h"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>

namespace vel::platform {

SpawnSetup::SpawnSetup(short extra_flags) {
  posix_spawn_file_actions_init(&actions_);
  posix_spawnattr_init(&attr_);
  sigset_t defaults;
  sigemptyset(&defaults);
  // The child starts with ordinary signal handling, whatever the door ignores.
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr_, &defaults);
  // A blocked-signal mask is inherited across exec; the empty one keeps the child from starting
  // with signals blocked.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr_, &none);
  // Without these two flags the sets stored above would be ignored.
  posix_spawnattr_setflags(&attr_,
                           static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extra_flags));
}

SpawnSetup::~SpawnSetup() {
  posix_spawnattr_destroy(&attr_);
  posix_spawn_file_actions_destroy(&actions_);
}

// True means only that the step was recorded; a bad directory shows when the spawn runs.
bool SpawnSetup::ChangeDirectory(const std::string& dir) {
  return posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str()) == 0;
}

bool SpawnSetup::Duplicate(int from, int to) {
  return posix_spawn_file_actions_adddup2(&actions_, from, to) == 0;
}

bool SpawnSetup::Open(int fd, const std::string& path, int flags) {
  return posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0) == 0;
}

bool SpawnSetup::CloseFrom(int from) {
  return posix_spawn_file_actions_addclosefrom_np(&actions_, from) == 0;
}

// Zero would also give 31, so ask only after a failure.
int DosErrorOfSpawn(int error) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    case ENOMEM:
      return 8;
    case E2BIG:
      return 10;
    case ENOEXEC:
      return 11;
    default:
      return 31;  // general failure
  }
}

}  // namespace vel::platform
