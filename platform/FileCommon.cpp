// What File and FileSystem do alike on every host; each host's own file
// (Files.cpp, win32/Win32Files.cpp) holds the calls to its system.

#include <string>
#include <utility>

#include "platform/FileOpenError.h"
#include "platform/Files.h"

namespace vel::platform {

File::File(int fd, std::string host_path, const Termination& termination)
    : fd_(fd), host_path_(std::move(host_path)), termination_(&termination) {}

File::File(File&& other) noexcept
    : fd_(other.fd_), host_path_(std::move(other.host_path_)), termination_(other.termination_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    host_path_ = std::move(other.host_path_);
    termination_ = other.termination_;
    other.fd_ = -1;
  }
  return *this;
}

File::~File() { Close(); }

bool FileSystem::Exists(std::string_view dos_path) const { return SizeOf(dos_path).has_value(); }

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

}  // namespace vel::platform
