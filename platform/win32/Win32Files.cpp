// File and FileSystem on Windows: Win32 file handles opened deny-none (as
// under DOS's SHARE), byte-range locks with LockFileEx, which Windows
// enforces as SHARE does, and DOS paths whose drive letters are real
// drives unless VELMORA_DRIVE_<letter> maps one elsewhere. Windows matches
// names without regard to case itself.

#include <windows.h>
#include <io.h>

#include <algorithm>
#include <filesystem>

#include "platform/Environment.h"
#include "platform/FileHost.h"
#include "platform/Files.h"
#include "platform/RunTimeError.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Text.h"

namespace vel::platform {
namespace {

using win32::HandleOf;
using win32::LookAt;
using win32::Widen;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Also true for a bare C: with nothing after it. The cast is needed because std::isalpha is
// undefined for negative char values.
bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// Reads the thread's last error, so it belongs straight after the failed call, before another
// Win32 call can replace it.
std::string ErrorText(const std::string& what, const std::string& host_path) {
  return what + " " + host_path + ": " + win32::Win32ErrorText(::GetLastError());
}

LARGE_INTEGER Offset(std::uint64_t value) {
  LARGE_INTEGER offset;
  offset.QuadPart = static_cast<LONGLONG>(value);
  return offset;
}

// FileSystem::OpenHost's flags on Windows: one of these, by number.
enum HostOpen : int { kOpenRead, kOpenWrite, kOpenReadWrite, kCreate, kCreateNew, kAppend };

}  // namespace

namespace file_host {

const int kCreateNewOpen = kCreateNew;

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  // Nothing is added after a colon: C: and X join to C:X, in the drive's current directory, where
  // C:\X would name its root.
  if (dir.back() == '\\' || dir.back() == '/' || dir.back() == ':') return dir + std::string(name);
  return dir + "\\" + std::string(name);
}

bool EntryExists(const std::string& host_path) { return LookAt(host_path).exists; }

// Gives 0 or a DOS error code. Offset and length go over as two 32-bit halves: offset 0x100000010
// is Offset 0x10 and OffsetHigh 1. A taken range fails at once and does not wait, so trying again
// is left to the caller.
int SetRegionLock(int fd, std::uint64_t offset, std::uint64_t length, bool lock) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const auto low = static_cast<DWORD>(length & 0xFFFFFFFFu);
  const auto high = static_cast<DWORD>(length >> 32);
  const BOOL done = lock ? ::LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                        low, high, &where)
                         : ::UnlockFileEx(HandleOf(fd), 0, low, high, &where);
  if (done) return 0;
  const DWORD error = ::GetLastError();
  // Unlocking what is not locked is no failure, as with the POSIX locks
  // (Wine reports it as a lock conflict, Windows as not locked).
  if (!lock && (error == ERROR_NOT_LOCKED || error == ERROR_LOCK_VIOLATION)) return 0;
  // Both codes become one, so the caller has a single answer for a range that is taken.
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return doserr::kLockViolation;
  return win32::DosErrorOfWin32(error);
}

}  // namespace file_host

// ---- File ------------------------------------------------------------------

void File::Close() noexcept {
  // _close also closes the Win32 handle under the descriptor. The -1 afterwards makes a second
  // Close do nothing.
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
}

// Goes on until the buffer is full or the file ends, so a short count means the end of the file;
// failures throw.
std::size_t File::Read(std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    // ReadFile counts in 32 bits, so a larger buffer goes in steps of at most 1 GiB: 2.5 GiB takes
    // three calls when each is filled.
    const auto want = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(HandleOf(fd_), buffer.data() + done, want, &got, nullptr)) {
      throw RunTimeError(doserr::kDiskReadError, ErrorText("read error on", host_path_));
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

// Returns with all bytes written or throws; part of them may be in the file by then.
void File::Write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD put = 0;
    if (!::WriteFile(HandleOf(fd_), bytes.data() + done, want, &put, nullptr)) {
      throw RunTimeError(doserr::kDiskWriteError, ErrorText("write error on", host_path_));
    }
    // A write that succeeds with no bytes would otherwise repeat for ever.
    if (put == 0) throw RunTimeError(doserr::kDiskWriteError, "write error on " + host_path_ + ": disk full");
    done += put;
  }
}

// A position past the end is allowed; the file grows only when something is written there.
void File::Seek(std::uint64_t position) {
  if (!::SetFilePointerEx(HandleOf(fd_), Offset(position), nullptr, FILE_BEGIN)) {
    throw RunTimeError(doserr::kDiskReadError, ErrorText("seek error on", host_path_));
  }
}

void File::SeekEnd() {
  if (!::SetFilePointerEx(HandleOf(fd_), Offset(0), nullptr, FILE_END)) {
    throw RunTimeError(doserr::kDiskReadError, ErrorText("seek error on", host_path_));
  }
}

std::uint64_t File::Position() const {
  LARGE_INTEGER position{};
  // A move by 0 from the current place changes nothing and reports where that is.
  if (!::SetFilePointerEx(HandleOf(fd_), Offset(0), &position, FILE_CURRENT)) {
    throw RunTimeError(doserr::kDiskReadError, ErrorText("seek error on", host_path_));
  }
  return static_cast<std::uint64_t>(position.QuadPart);
}

std::uint64_t File::Size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(HandleOf(fd_), &size)) {
    throw RunTimeError(doserr::kDiskReadError, ErrorText("cannot stat", host_path_));
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

void File::Truncate(std::uint64_t size) {
  // SetEndOfFile cuts at the position; the position is put back afterwards,
  // as ftruncate leaves it.
  const std::uint64_t position = Position();
  if (!::SetFilePointerEx(HandleOf(fd_), Offset(size), nullptr, FILE_BEGIN) ||
      !::SetEndOfFile(HandleOf(fd_))) {
    throw RunTimeError(doserr::kDiskWriteError, ErrorText("cannot truncate", host_path_));
  }
  // The position comes back even when it now lies past the end: cut to 100 bytes with the position
  // at 500, it is 500 again.
  Seek(position);
}

void File::Commit() {
  // A handle opened for reading only has nothing to commit.
  if (!::FlushFileBuffers(HandleOf(fd_)) && ::GetLastError() != ERROR_ACCESS_DENIED) {
    throw RunTimeError(doserr::kDiskWriteError, ErrorText("commit failed on", host_path_));
  }
}

// ---- FileSystem ------------------------------------------------------------

std::string CurrentDirectory() {
  std::error_code error;
  const auto path = std::filesystem::current_path(error);
  return error ? std::string(".") : path.string();
}

FileSystem::FileSystem(std::string current_dir, const Environment& env, const Termination& termination)
    : current_dir_(std::move(current_dir)), env_(env), termination_(termination) {}

// A mapped drive loses its letter: with VELMORA_DRIVE_C set to D:\BBS, c:/ra/x becomes
// D:\BBS\ra\x. An unmapped drive and a network path pass with just their slashes turned. A path
// from the root takes the current directory's drive, so \RA under C:\BBS is C:\RA, and the rest is
// joined to the current directory.
std::string FileSystem::HostPath(std::string_view dos_path) const {
  std::string path(dos_path);
  std::replace(path.begin(), path.end(), '/', '\\');
  if (HasDriveLetter(path)) {
    const std::string var = std::string("VELMORA_DRIVE_") + Upper(path[0]);
    if (auto root = env_.Get(var); root && !root->empty()) {
      // C:X and C:\X both land under the mapped root, as the leading backslashes go too.
      path.erase(0, 2);
      while (!path.empty() && path.front() == '\\') path.erase(0, 1);
      return file_host::Join(*root, path);
    }
    return path;
  }
  // "\\server\share": a network path as it stands.
  if (path.starts_with("\\\\")) return path;
  const std::string base = current_dir_.empty() ? "." : current_dir_;
  // "\RA": the root of the current directory's drive.
  if (!path.empty() && path.front() == '\\') return HasDriveLetter(base) ? base.substr(0, 2) + path : path;
  // Empty and . components drop out: SUB\\.\A.DAT under C:\RA gives C:\RA\SUB\A.DAT, while a .. is
  // joined as it stands. An empty path gives the base itself.
  std::string result = base;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('\\', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string_view component(path.data() + pos, slash - pos);
    pos = slash + 1;
    if (component.empty() || component == ".") continue;
    result = file_host::Join(result, component);
  }
  return result;
}

bool FileSystem::DirectoryExists(std::string_view dos_path) const {
  return LookAt(HostPath(dos_path)).directory;
}

std::optional<std::uint64_t> FileSystem::SizeOf(std::string_view dos_path) const {
  const win32::PathKind kind = LookAt(HostPath(dos_path));
  // No value keeps a missing file apart from an empty one, whose size is 0.
  if (!kind.disk_file) return std::nullopt;
  return kind.size;
}

namespace {

struct Access {
  DWORD rights;
  DWORD disposition;
};

Access AccessOf(int how) {
  switch (how) {
    case kOpenRead:
      return {GENERIC_READ, OPEN_EXISTING};
    case kOpenWrite:
      return {GENERIC_WRITE, OPEN_EXISTING};
    case kCreate:
      return {GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS};
    // The test for an existing file and the creation are one step, so of two programs asking at
    // once only one gets the file.
    case kCreateNew:
      return {GENERIC_READ | GENERIC_WRITE, CREATE_NEW};
    case kAppend:
      // Append-only access: every write lands at the end of the file as it is then.
      return {FILE_APPEND_DATA | SYNCHRONIZE, OPEN_EXISTING};
    default:
      return {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING};
  }
}

int ModeOpen(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return kOpenRead;
    case OpenMode::kWrite:
      return kOpenWrite;
    case OpenMode::kReadWrite:
      break;
  }
  return kOpenReadWrite;
}

}  // namespace

// The flags are one HostOpen number, not bits to combine. The result holds either a File with
// error 0, or no File and the DOS error.
OpenResult FileSystem::OpenHost(const std::string& host_path, int flags) const {
  const Access access = AccessOf(flags);
  int dos_error = 0;
  const int fd = win32::OpenDiskFile(host_path, access.rights, access.disposition, dos_error);
  if (fd < 0) return OpenResult{std::nullopt, dos_error};
  return OpenResult{File(fd, host_path, termination_), 0};
}

OpenResult FileSystem::TryOpen(std::string_view dos_path, OpenMode mode) const {
  return OpenHost(HostPath(dos_path), ModeOpen(mode));
}

OpenResult FileSystem::TryCreate(std::string_view dos_path) const {
  return OpenHost(HostPath(dos_path), kCreate);
}

// A new file takes the directory's inherited rights, which on a user's own
// folder are his alone already.
OpenResult FileSystem::TryCreateNewPrivate(std::string_view dos_path) const { return TryCreateNew(dos_path); }

// The file has to exist: kAppend opens and does not create, so a missing one comes back as an
// error.
OpenResult FileSystem::TryOpenForAppend(std::string_view dos_path) const {
  return OpenHost(HostPath(dos_path), kAppend);
}

// True only when the attribute was there and has been removed; a file that was writable already
// gives false, so the caller learns whether anything changed.
bool FileSystem::LetOwnerWrite(std::string_view dos_path) const {
  const std::string host = HostPath(dos_path);
  if (!LookAt(host).exists || LookAt(host).directory) return false;
  const std::wstring wide = Widen(host);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) return false;
  // Only the read-only attribute: a file the SysOp hid stays hidden.
  return ::SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) != 0;
}

int FileSystem::Delete(std::string_view dos_path) const {
  const std::string host = HostPath(dos_path);
  if (LookAt(host).directory) return doserr::kAccessDenied;
  if (!::DeleteFileW(Widen(host).c_str())) return win32::DosErrorOfWin32(::GetLastError());
  return 0;
}

int FileSystem::Rename(std::string_view from, std::string_view to) const {
  const std::string host_from = HostPath(from);
  const std::string host_to = HostPath(to);
  // Comes before the comparison, so that a missing file renamed to itself is still reported as not
  // found.
  if (!file_host::EntryExists(host_from)) return doserr::kFileNotFound;
  // The comparison minds case, so a.txt to A.TXT goes on to MoveFileExW and changes the name's
  // case.
  if (host_from == host_to) return 0;
  // Without MOVEFILE_REPLACE_EXISTING an existing file is never replaced, as under DOS.
  if (::MoveFileExW(Widen(host_from).c_str(), Widen(host_to).c_str(), 0)) return 0;
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return doserr::kAccessDenied;
  return win32::DosErrorOfWin32(error);
}

int FileSystem::MakeDirectory(std::string_view dos_path) const {
  if (!::CreateDirectoryW(Widen(HostPath(dos_path)).c_str(), nullptr))
    return win32::DosErrorOfWin32(::GetLastError());
  return 0;
}

// Gives bare names, not paths, and an empty list when the search cannot start.
std::vector<std::string> FileSystem::Find(std::string_view dos_dir, std::string_view pattern) const {
  const std::string dir = HostPath(dos_dir);
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry{};
  // Asks for every entry and leaves the pattern to MatchesDosPattern, because Windows' own
  // matching also tries the short 8.3 names.
  HANDLE search = ::FindFirstFileExW(Widen(file_host::Join(dir, "*")).c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    std::string name = win32::Narrow(entry.cFileName);
    if (!MatchesDosPattern(pattern, name)) continue;
    if (!LookAt(file_host::Join(dir, name)).disk_file) continue;
    names.push_back(std::move(name));
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  // The order of the search depends on the file system, so the names are put in byte order, where
  // Z.TXT comes before a.txt.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vel::platform
