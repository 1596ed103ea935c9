/*
 * Carries out DOS-style file work with POSIX calls. A DOS path first goes through HostPath, which
 * finds the matching host path by searching directories case-blind; the opens then hand it with
 * their flags to OpenRegularFile, mostly by way of OpenHost, and wrap the descriptor in a File
 * that owns it. Failures travel in two ways: operations on names answer with a DOS error number,
 * an empty result or false, while reading, writing, seeking and the like on an open File throw
 * RunTimeError. Region locks are the exception there and return a number.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Environment.h"
#include "platform/FileHost.h"
#include "platform/RunTimeError.h"
#include "platform/SystemCalls.h"

namespace vel::platform {
namespace {

// Folds ASCII letters only, whatever the locale, so bytes above 127 in a name must match exactly.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameBlind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// The entry of dir whose name equals name without regard to case; the first in
// name order when several differ only in case, so the choice is stable.
std::optional<std::string> FindBlind(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    // The name is copied because the entry belongs to readdir and may be overwritten by the next
    // call. The comparison is by bytes, so README wins over readme.
    if (SameBlind(entry, name) && (!best || entry < *best)) best = std::string(entry);
  }
  ::closedir(d);
  return best;
}

bool IsDirectory(const std::string& host_path) {
  // stat follows links, so a link to a directory counts as a directory.
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int NotFoundError(const std::string& host_path) { return DosErrorOfErrno(ENOENT, host_path); }

std::string ErrorText(const std::string& what, const std::string& host_path, int err) {
  return what + " " + host_path + ": " + std::strerror(err);
}

}  // namespace

// ---- File ------------------------------------------------------------------

void File::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  // The -1 makes a second Close do nothing, as when the destructor runs after a move.
  fd_ = -1;
}

std::size_t File::Read(std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    // One read may bring fewer bytes than asked for, so the loop goes on until the buffer is full
    // or a read of 0 marks the end of the file.
    const ssize_t n = RetryInterrupted(
        *termination_, [&] { return ::read(fd_, buffer.data() + done, buffer.size() - done); });
    if (n < 0) {
      throw RunTimeError(doserr::kDiskReadError, ErrorText("read error on", host_path_, errno));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void File::Write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The system may take only part of the bytes; the rest is offered again from where it stopped.
    // If a later round fails, what was already written stays in the file.
    const ssize_t n = RetryInterrupted(
        *termination_, [&] { return ::write(fd_, bytes.data() + done, bytes.size() - done); });
    if (n < 0) {
      throw RunTimeError(doserr::kDiskWriteError, ErrorText("write error on", host_path_, errno));
    }
    // Without this a write that takes nothing would be repeated forever; errno says nothing in
    // this case, so the text is fixed.
    if (n == 0) throw RunTimeError(doserr::kDiskWriteError, "write error on " + host_path_ + ": disk full");
    done += static_cast<std::size_t>(n);
  }
}

void File::Seek(std::uint64_t position) {
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
    throw RunTimeError(doserr::kDiskReadError, ErrorText("seek error on", host_path_, errno));
  }
}

void File::SeekEnd() {
  if (::lseek(fd_, 0, SEEK_END) < 0) {
    throw RunTimeError(doserr::kDiskReadError, ErrorText("seek error on", host_path_, errno));
  }
}

std::uint64_t File::Position() const {
  // A move by 0 from the current position reports the position and leaves it alone.
  off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  if (pos < 0) throw RunTimeError(doserr::kDiskReadError, ErrorText("seek error on", host_path_, errno));
  return static_cast<std::uint64_t>(pos);
}

std::uint64_t File::Size() const {
  struct stat st {};
  // Asking for the status, rather than seeking to the end, leaves the read and write position
  // where it was.
  if (::fstat(fd_, &st) != 0)
    throw RunTimeError(doserr::kDiskReadError, ErrorText("cannot stat", host_path_, errno));
  return static_cast<std::uint64_t>(st.st_size);
}

void File::Truncate(std::uint64_t size) {
  // The position does not move with the size: after a cut it may lie beyond the end. A larger size
  // extends the file with zero bytes.
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    throw RunTimeError(doserr::kDiskWriteError, ErrorText("cannot truncate", host_path_, errno));
  }
}

void File::Commit() {
  // Pipes and character devices cannot be synced; there is nothing to commit.
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    throw RunTimeError(doserr::kDiskWriteError, ErrorText("commit failed on", host_path_, errno));
  }
}

namespace file_host {

// O_EXCL makes the open fail when the name is taken, even by a link that leads nowhere.
const int kCreateNewOpen = O_RDWR | O_CREAT | O_EXCL;

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  // The root already ends in its separator: "/" and "a" give "/a", while "/bbs" and "a" give
  // "/bbs/a".
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

bool EntryExists(const std::string& host_path) {
  struct stat st {};
  return ::lstat(host_path.c_str(), &st) == 0;
}

// A write lock needs a descriptor open for writing; a read-only holder takes a
// read lock, which still keeps writers' locks out.
int SetRegionLock(int fd, std::uint64_t offset, std::uint64_t length, bool lock) {
  short type = F_UNLCK;
  if (lock) {
    int flags = ::fcntl(fd, F_GETFL);
    // When the flags cannot be read, the write lock is tried and fcntl itself reports the failure.
    type = (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) ? F_RDLCK : F_WRLCK;
  }
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  // To fcntl a length of 0 means everything from offset on, however far the file grows, not an
  // empty region.
  fl.l_len = static_cast<off_t>(length);
  // Locks of the open file description require a process id of 0; the call is refused otherwise.
  fl.l_pid = 0;
  // F_OFD_SETLK never waits, and a lock given back must be given back even
  // once the program is asked to end.
  if (RetryUntilFinished([&] { return ::fcntl(fd, F_OFD_SETLK, &fl); }) == 0) return 0;
  // Either number may mean that another holder's lock overlaps the region.
  if (errno == EAGAIN || errno == EACCES) return doserr::kLockViolation;
  if (errno == ENOLCK) return doserr::kSharingBufferExceeded;
  return doserr::kInvalidFunction;
}

}  // namespace file_host

// ---- FileSystem ------------------------------------------------------------

std::string CurrentDirectory() {
  std::string directory(256, '\0');
  while (::getcwd(directory.data(), directory.size()) == nullptr) {
    // Only a buffer that is too small is worth another try, with 512 bytes, then 1024 and so on.
    if (errno != ERANGE) return ".";
    directory.resize(directory.size() * 2);
  }
  // Cuts the string at the terminating NUL, so that the unused rest of the buffer is not part of
  // the path.
  directory.resize(std::strlen(directory.c_str()));
  return directory;
}

FileSystem::FileSystem(std::string current_dir, const Environment& env, const Termination& termination)
    : current_dir_(std::move(current_dir)), env_(env), termination_(termination) {}

// With the current directory /bbs and an existing /bbs/data/users.dat, "Data\USERS.DAT" gives
// /bbs/data/users.dat, and "Data\New.Txt" gives /bbs/data/New.Txt if no such file exists.
std::string FileSystem::HostPath(std::string_view dos_path) const {
  std::string path(dos_path);
  std::replace(path.begin(), path.end(), '\\', '/');

  // The base is a host path taken as it stands; only the DOS part after it is
  // matched case-blind.
  std::string base;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    std::string var = std::string("VELMORA_DRIVE_") + Upper(path[0]);
    path.erase(0, 2);
    if (auto root = env_.Get(var); root && !root->empty()) {
      // The leading slashes are dropped next, so the rest is joined below the drive's directory:
      // with VELMORA_DRIVE_C set to /srv/c, "c:\Data" starts at /srv/c and looks for Data there.
      base = *root;
      while (!path.empty() && path.front() == '/') path.erase(0, 1);
    }
  }
  if (base.empty()) {
    // An unmapped drive comes here without its letter: "C:\X" starts at the root, "C:X" at the
    // current directory.
    if (!path.empty() && path.front() == '/') {
      base = "/";
    } else {
      base = current_dir_.empty() ? "." : current_dir_;
    }
  }

  std::string result = base;
  bool matching = true;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string_view component(path.data() + pos, slash - pos);
    pos = slash + 1;
    // Doubled and trailing slashes give empty components, which are skipped; an empty path thus
    // yields the base itself.
    if (component.empty() || component == ".") continue;
    std::string exact = file_host::Join(result, component);
    // The name exactly as written wins over one that differs in case, and the directory is read
    // only when there is none. ".." is passed on to the system as it stands.
    if (matching && component != ".." && !file_host::EntryExists(exact)) {
      if (auto found = FindBlind(result, component)) {
        result = file_host::Join(result, *found);
        continue;
      }
      // Below a missing component there is nothing to search, so all that follows is appended as
      // written.
      matching = false;
    }
    result = std::move(exact);
  }
  return result;
}

bool FileSystem::DirectoryExists(std::string_view dos_path) const { return IsDirectory(HostPath(dos_path)); }

std::optional<std::uint64_t> FileSystem::SizeOf(std::string_view dos_path) const {
  struct stat st {};
  if (::stat(HostPath(dos_path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

OpenResult FileSystem::OpenHost(const std::string& host_path, int flags) const {
  const int fd = OpenRegularFile(host_path, flags, termination_);
  // errno must be read before any other call can change it.
  if (fd < 0) return OpenResult{std::nullopt, DosErrorOfErrno(errno, host_path)};
  return OpenResult{File(fd, host_path, termination_), 0};
}

namespace {

int ModeFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kWrite:
      return O_WRONLY;
    case OpenMode::kReadWrite:
      break;
  }
  // Stands after the switch so that the function returns a value on every path.
  return O_RDWR;
}

}  // namespace

OpenResult FileSystem::TryOpen(std::string_view dos_path, OpenMode mode) const {
  return OpenHost(HostPath(dos_path), ModeFlags(mode));
}

OpenResult FileSystem::TryCreate(std::string_view dos_path) const {
  return OpenHost(HostPath(dos_path), O_RDWR | O_CREAT | O_TRUNC);
}

OpenResult FileSystem::TryCreateNewPrivate(std::string_view dos_path) const {
  const std::string host = HostPath(dos_path);
  // The umask can only take rights away from 0600, so the group and others never get any.
  const int fd = OpenRegularFile(host, O_RDWR | O_CREAT | O_EXCL, termination_, 0600);
  if (fd < 0) return OpenResult{std::nullopt, DosErrorOfErrno(errno, host)};
  return OpenResult{File(fd, host, termination_), 0};
}

OpenResult FileSystem::TryOpenForAppend(std::string_view dos_path) const {
  // Without O_CREAT a missing file is an error here, not a new file.
  return OpenHost(HostPath(dos_path), O_WRONLY | O_APPEND);
}

bool FileSystem::LetOwnerWrite(std::string_view dos_path) const {
  const std::string host = HostPath(dos_path);
  // Through the open file, so the file checked is the file changed.
  const int fd = OpenRegularFile(host, O_RDONLY, termination_);
  if (fd < 0) return false;
  struct stat st {};
  bool changed = false;
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0) {
    // The mask drops the file type and keeps the permission and set-id bits: 0100444 becomes 0444,
    // and with the owner's write bit 0644.
    changed = ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR) == 0;
  }
  ::close(fd);
  return changed;
}

int FileSystem::Delete(std::string_view dos_path) const {
  std::string host = HostPath(dos_path);
  // A link to a directory is refused too, since IsDirectory follows it; a link to a file is itself
  // removed, not its target.
  if (IsDirectory(host)) return doserr::kAccessDenied;
  if (::unlink(host.c_str()) != 0) return DosErrorOfErrno(errno, host);
  return 0;
}

int FileSystem::Rename(std::string_view from, std::string_view to) const {
  std::string host_from = HostPath(from);
  std::string host_to = HostPath(to);
  if (!file_host::EntryExists(host_from)) return NotFoundError(host_from);
  // This also covers a change of case alone: renaming a.txt to A.TXT finds a.txt for both names,
  // so success is reported and the name stays as it was.
  if (host_from == host_to) return 0;
  // DOS never replaces an existing file by a rename.
  if (::renameat2(AT_FDCWD, host_from.c_str(), AT_FDCWD, host_to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) return doserr::kAccessDenied;
  // These two mean that the kernel or the file system does not know RENAME_NOREPLACE. The target
  // is then looked for first, because a plain rename would replace it.
  if (errno != EINVAL && errno != ENOSYS) return DosErrorOfErrno(errno, host_to);
  if (file_host::EntryExists(host_to)) return doserr::kAccessDenied;
  if (::rename(host_from.c_str(), host_to.c_str()) != 0) return DosErrorOfErrno(errno, host_to);
  return 0;
}

int FileSystem::MakeDirectory(std::string_view dos_path) const {
  std::string host = HostPath(dos_path);
  // Only the last component is made; its parent must exist. The umask reduces 0777.
  if (::mkdir(host.c_str(), 0777) != 0) return DosErrorOfErrno(errno, host);
  return 0;
}

std::vector<std::string> FileSystem::Find(std::string_view dos_dir, std::string_view pattern) const {
  std::string dir = HostPath(dos_dir);
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  // A directory that cannot be opened gives the same empty list as one without a match.
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesDosPattern(pattern, name)) continue;
    struct stat st {};
    // The name is joined to the directory because a bare one would be looked up in the process's
    // own current directory. Following links lists a link to a file and leaves out one that leads
    // nowhere.
    if (::stat(file_host::Join(dir, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.emplace_back(name);
  }
  ::closedir(d);
  // readdir gives no fixed order. Sorting is by bytes, so B.MSG comes before a.msg although
  // matching ignores case.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vel::platform
