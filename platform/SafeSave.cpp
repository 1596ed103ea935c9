// FileSystem::SaveReplacing: the write-beside-then-replace save.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

#include "platform/Files.h"
#include "platform/RunTimeError.h"
#include "platform/SystemCalls.h"

namespace vel::platform {

namespace {

[[noreturn]] void ThrowSaveError(int err, const std::string& host_path, const std::string& what) {
  throw RunTimeError(DosErrorOfErrno(err, host_path),
                     "cannot save " + host_path + ": " + what + ": " + std::strerror(err));
}

// Where the save really happens: the file a link leads to, in its own
// directory; the file as named when it is no link.
struct SaveTarget {
  std::string dir;
  std::string name;
  std::optional<struct stat> existing;  // none: the file is new
};

SaveTarget ResolveTarget(const std::string& named) {
  struct stat st {};
  if (::lstat(named.c_str(), &st) != 0) {
    if (errno != ENOENT) ThrowSaveError(errno, named, "cannot look at it");
    return SaveTarget{ParentOf(named), NameOf(named), std::nullopt};
  }
  std::string real = named;
  if (S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(named.c_str(), resolved) == nullptr)
      ThrowSaveError(errno, named, "the link leads nowhere");
    real = resolved;
    if (::lstat(real.c_str(), &st) != 0) ThrowSaveError(errno, real, "cannot look at it");
  }
  if (!S_ISREG(st.st_mode)) {
    throw RunTimeError(doserr::kAccessDenied, "cannot save " + named + ": not a regular file");
  }
  return SaveTarget{ParentOf(real), NameOf(real), st};
}

// Closes a descriptor it owns.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Removes the new file unless it took the old one's place.
class PendingFile {
 public:
  PendingFile(int dir_fd, std::string name) : dir_fd_(dir_fd), name_(std::move(name)) {}
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() {
    if (!placed_) ::unlinkat(dir_fd_, name_.c_str(), 0);
  }
  const std::string& name() const { return name_; }
  void Placed() { placed_ = true; }

 private:
  int dir_fd_;
  std::string name_;
  bool placed_ = false;
};

std::string TemporaryStem(const std::string& name) {
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Creates the new file in the directory: first "<stem>.$$$", then, when that
// name is taken (a link, a file of an earlier run that died, another
// program's), "<stem>-XXXXXXXX.$$$" with random hex digits. O_EXCL never
// follows a link and never opens what is there.
std::pair<int, std::string> CreateTemporary(int dir_fd, const SaveTarget& target,
                                            const Termination& termination) {
  const std::string stem = TemporaryStem(target.name);
  // A new file gets the rights the creation mask gives; a replacing one
  // starts closed and gets the old file's rights below.
  const mode_t mode = target.existing ? 0600 : 0666;
  std::random_device seed;
  std::mt19937 generator(seed());
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem;
    if (attempt > 0) {
      name += '-';
      std::uint32_t value = generator();
      for (int i = 0; i < 8; ++i, value >>= 4) name += kHex[value & 0xF];
    }
    name += ".$$$";
    if (name == target.name) continue;
    const int fd = RetryInterrupted(termination, [&] {
      return ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    });
    if (fd >= 0) return {fd, name};
    if (errno != EEXIST) ThrowSaveError(errno, target.dir + "/" + name, "cannot create the new file");
  }
  throw RunTimeError(doserr::kAccessDenied,
                     "cannot save " + target.dir + "/" + target.name + ": no free name for the new file");
}

void KeepOwnerAndRights(int fd, const std::string& host_path, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) ThrowSaveError(errno, host_path, "cannot look at the new file");
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    ThrowSaveError(errno, host_path, "cannot give the new file the owner and group of the old");
  }
  // After the owner: a change of owner may clear mode bits.
  if (::fchmod(fd, old.st_mode & 07777) != 0) {
    ThrowSaveError(errno, host_path, "cannot give the new file the access rights of the old");
  }
}

}  // namespace

void FileSystem::SaveReplacing(std::string_view dos_path, const std::function<void(File&)>& write) const {
  const SaveTarget target = ResolveTarget(HostPath(dos_path));
  const std::string target_path = target.dir + "/" + target.name;
  const Descriptor dir(RetryInterrupted(
      termination_, [&] { return ::open(target.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (dir.get() < 0) ThrowSaveError(errno, target_path, "cannot open its directory");

  auto [fd, temporary_name] = CreateTemporary(dir.get(), target, termination_);
  PendingFile pending(dir.get(), temporary_name);
  const std::string temporary_path = target.dir + "/" + temporary_name;
  {
    File file(fd, temporary_path, termination_);
    if (target.existing) KeepOwnerAndRights(fd, temporary_path, *target.existing);
    write(file);
    file.Commit();
  }
  if (::renameat(dir.get(), temporary_name.c_str(), dir.get(), target.name.c_str()) != 0) {
    ThrowSaveError(errno, target_path, "cannot put the new file in its place");
  }
  pending.Placed();
  // The rename itself reaches the disk with the directory; a failure here
  // leaves the new file in place, which is all the save promised.
  ::fsync(dir.get());
}

}  // namespace vel::platform
