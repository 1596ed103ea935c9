/*
 * Starts programs in the background and keeps their process ids in running_. Launch first reaps
 * the children that have finished, then spawns the new one with its descriptors and process group
 * arranged beforehand, and records its id for a later Collect.
 */
#include "platform/DetachedLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace vel::platform {

DetachedLauncher::~DetachedLauncher() { Collect(); }

void DetachedLauncher::Collect() {
  // With WNOHANG, 0 means the child still runs and stays listed. Its id (just reaped) or -1
  // (nothing to wait for) drops the entry.
  std::erase_if(running_, [](int pid) { return waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG) != 0; });
}

bool DetachedLauncher::Launch(const std::vector<std::string>& argv) {
  Collect();
  if (argv.empty() || argv.front().empty()) return false;
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group: a Ctrl-C at the door's terminal is not its business.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  pid_t pid = -1;
  // posix_spawnp returns the error number itself, so errno is not consulted.
  const int error = posix_spawnp(&pid, args.front(), &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return false;
  running_.push_back(static_cast<int>(pid));
  return true;
}

}  // namespace vel::platform
