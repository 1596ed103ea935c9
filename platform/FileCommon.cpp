// What File and FileSystem do alike on every host; each host's own file
// (Files.cpp, win32/Win32Files.cpp) holds the calls to its system.

#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "platform/FileHost.h"
#include "platform/FileOpenError.h"
#include "platform/Files.h"

namespace vel::platform {

File::File(int fd, std::string host_path, const Termination& termination)
    : fd_(fd), host_path_(std::move(host_path)), termination_(&termination) {}

// The emptied source holds -1, which Close passes over, so the descriptor is closed once, by its
// new owner.
File::File(File&& other) noexcept
    : fd_(other.fd_), host_path_(std::move(other.host_path_)), termination_(other.termination_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The file held until now is closed first, or its descriptor would leak; the self-move test
    // above keeps a file from closing itself.
    Close();
    fd_ = other.fd_;
    host_path_ = std::move(other.host_path_);
    termination_ = other.termination_;
    other.fd_ = -1;
  }
  return *this;
}

File::~File() { Close(); }

int File::LockByte(std::uint64_t offset) { return file_host::SetRegionLock(fd_, offset, 1, true); }

int File::UnlockByte(std::uint64_t offset) { return file_host::SetRegionLock(fd_, offset, 1, false); }

int File::LockRegion(std::uint64_t offset, std::uint64_t length) {
  return file_host::SetRegionLock(fd_, offset, length, true);
}

int File::UnlockRegion(std::uint64_t offset, std::uint64_t length) {
  return file_host::SetRegionLock(fd_, offset, length, false);
}

bool FileSystem::Exists(std::string_view dos_path) const { return SizeOf(dos_path).has_value(); }

// A failure becomes a RunTimeError that carries TryOpen's DOS number and names the host path
// rather than the DOS one.
File FileSystem::Open(std::string_view dos_path, OpenMode mode) const {
  OpenResult r = TryOpen(dos_path, mode);
  if (!r.file) ThrowOpenError(r.dos_error, HostPath(dos_path));
  return std::move(*r.file);
}

File FileSystem::Create(std::string_view dos_path) const {
  OpenResult r = TryCreate(dos_path);
  if (!r.file) ThrowOpenError(r.dos_error, HostPath(dos_path));
  return std::move(*r.file);
}

OpenResult FileSystem::TryCreateNew(std::string_view dos_path) const {
  return OpenHost(HostPath(dos_path), file_host::kCreateNewOpen);
}

std::pair<File, std::string> FileSystem::CreateUnique(std::string_view dos_dir) const {
  const std::string dir = HostPath(dos_dir);
  std::random_device seed;
  std::mt19937 gen(seed());
  std::uniform_int_distribution<std::uint32_t> digits;
  static constexpr char kHex[] = "0123456789ABCDEF";
  int last_error = doserr::kAccessDenied;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint32_t value = digits(gen);
    std::string name(8, '0');
    // The digits are filled in from the right, four bits at a time: 0x1A2B becomes 00001A2B.
    for (int i = 7; i >= 0; --i, value >>= 4) name[static_cast<std::size_t>(i)] = kHex[value & 0xF];
    const std::string host = file_host::Join(dir, name);
    // Exclusive creation tests for a free name and takes it in one step, so two programs cannot
    // end up with the same file.
    OpenResult r = OpenHost(host, file_host::kCreateNewOpen);
    if (r.file) {
      std::string dos_name(dos_dir);
      // No separator goes after an empty directory or a bare "C:", since both are relative: "C:"
      // gives "C:00001A2B", where "C:\00001A2B" would start at the root if the drive letter is not
      // mapped.
      if (!dos_name.empty() && dos_name.back() != '\\' && dos_name.back() != '/' && dos_name.back() != ':') {
        dos_name += '\\';
      }
      return {std::move(*r.file), dos_name + name};
    }
    // Kept for the throw after the loop, which reports why the last name tried was refused.
    last_error = r.dos_error;
    // Another name is worth a try only when this one was taken.
    if (!file_host::EntryExists(host)) break;
  }
  ThrowOpenError(last_error, file_host::Join(dir, "????????"));
}

}  // namespace vel::platform
