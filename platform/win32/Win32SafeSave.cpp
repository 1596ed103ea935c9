// FileSystem::SaveReplacing on Windows: the new file is written beside the
// old one and committed, then ReplaceFileW puts it in the old one's place
// in one step, keeping the old file's attributes and access rights; a new
// file is moved into place with MOVEFILE_WRITE_THROUGH.

#include <windows.h>

#include <random>

#include "platform/Files.h"
#include "platform/RunTimeError.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Text.h"

namespace vel::platform {

namespace {

using win32::Widen;

[[noreturn]] void ThrowSaveError(DWORD error, const std::string& host_path, const std::string& what) {
  throw RunTimeError(win32::DosErrorOfWin32(error),
                     "cannot save " + host_path + ": " + what + ": " + win32::Win32ErrorText(error));
}

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a link leads to ("\\?\C:\..." as the system names it); the file
// as named when it is no link.
std::string ResolveLink(const std::string& named) {
  const DWORD attributes = ::GetFileAttributesW(Widen(named).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return named;
  HANDLE handle = ::CreateFileW(Widen(named).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowSaveError(::GetLastError(), named, "the link leads nowhere");
  std::wstring target(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()), 0);
  if (length >= target.size()) {
    target.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()), 0);
  }
  const DWORD error = ::GetLastError();
  ::CloseHandle(handle);
  if (length == 0) ThrowSaveError(error, named, "the link leads nowhere");
  target.resize(length);
  return win32::Narrow(target);
}

// Removes the new file unless it took the old one's place.
class PendingFile {
 public:
  explicit PendingFile(std::string path) : path_(std::move(path)) {}
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() {
    if (!placed_) ::DeleteFileW(Widen(path_).c_str());
  }
  const std::string& path() const { return path_; }
  void Placed() { placed_ = true; }

 private:
  std::string path_;
  bool placed_ = false;
};

// The name as the directory holds it ("NOPAGE.CFG" for "NoPage.Cfg"): the
// saved file keeps it, as the other nodes' listings show it.
std::string StoredName(const std::string& path, const std::string& asked) {
  WIN32_FIND_DATAW entry{};
  HANDLE search = ::FindFirstFileW(Widen(path).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return asked;
  ::FindClose(search);
  return win32::Narrow(entry.cFileName);
}

// The attributes a replaced file keeps (not read-only, which would refuse
// the replace itself). Set on the new file before it takes the old one's
// place, so that no moment shows a hidden file unhidden, also where
// ReplaceFileW does not carry them over.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::string TemporaryStem(const std::string& name) {
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

void FileSystem::SaveReplacing(std::string_view dos_path, const std::function<void(File&)>& write) const {
  const std::string named = ResolveLink(HostPath(dos_path));
  const win32::PathKind existing = win32::LookAt(named);
  if (existing.exists && !existing.disk_file) {
    throw RunTimeError(doserr::kAccessDenied, "cannot save " + named + ": not a regular file");
  }
  const std::string dir = ParentOf(named);
  const std::string name = existing.exists ? StoredName(named, NameOf(named)) : NameOf(named);
  const std::string target = dir + "\\" + name;
  const std::string stem = TemporaryStem(name);

  // "<stem>.$$$", or "<stem>-XXXXXXXX.$$$" when that name is taken; created
  // only where nothing of the name exists.
  std::random_device seed;
  std::mt19937 generator(seed());
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::optional<PendingFile> pending;
  int fd = -1;
  int dos_error = 0;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    std::string temporary = stem;
    if (attempt > 0) {
      temporary += '-';
      std::uint32_t value = generator();
      for (int i = 0; i < 8; ++i, value >>= 4) temporary += kHex[value & 0xF];
    }
    temporary += ".$$$";
    if (temporary == name) continue;
    const std::string path = dir + "\\" + temporary;
    fd = win32::OpenDiskFile(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, dos_error);
    if (fd >= 0) {
      pending.emplace(path);
    } else if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) {
      ThrowSaveError(::GetLastError(), path, "cannot create the new file");
    }
  }
  if (fd < 0)
    throw RunTimeError(doserr::kAccessDenied, "cannot save " + target + ": no free name for the new file");
  {
    File file(fd, pending->path(), termination_);
    write(file);
    file.Commit();
  }
  const std::wstring wide_target = Widen(target);
  const std::wstring wide_new = Widen(pending->path());
  if (existing.exists) {
    const DWORD old_attributes = ::GetFileAttributesW(wide_target.c_str());
    if (old_attributes != INVALID_FILE_ATTRIBUTES && (old_attributes & kKeptAttributes) != 0 &&
        !::SetFileAttributesW(wide_new.c_str(), old_attributes & kKeptAttributes)) {
      ThrowSaveError(::GetLastError(), pending->path(), "cannot give the new file the old one's attributes");
    }
  }
  const BOOL placed = existing.exists
                          ? ::ReplaceFileW(wide_target.c_str(), wide_new.c_str(), nullptr,
                                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                          : ::MoveFileExW(wide_new.c_str(), wide_target.c_str(), MOVEFILE_WRITE_THROUGH);
  if (!placed) ThrowSaveError(::GetLastError(), target, "cannot put the new file in its place");
  pending->Placed();
}

}  // namespace vel::platform
