#pragma once
// What every child the door starts itself gets from posix_spawn: ordinary
// signal handling whatever the door ignores, an empty signal mask, and the
// file actions its caller adds; and the DOS error a refusal stands for.

#include <spawn.h>

#include <string>

namespace vel::platform {

class SpawnSetup {
 public:
  // extra_flags: more POSIX_SPAWN_* flags (a new session for a child on a
  // pseudo-terminal of its own).
  explicit SpawnSetup(short extra_flags = 0);
  ~SpawnSetup();
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  bool ChangeDirectory(const std::string& dir);
  // to = from in the child; from == to keeps from open across the exec.
  bool Duplicate(int from, int to);
  bool Open(int fd, const std::string& path, int flags);
  // Every descriptor from `from` up is closed in the child.
  bool CloseFrom(int from);
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// What DOS would have answered when it refused to start a program (errno in).
int DosErrorOfSpawn(int error);

}  // namespace vel::platform
