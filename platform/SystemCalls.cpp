#include "platform/SystemCalls.h"

#include <sys/stat.h>

#include "platform/Files.h"

namespace vel::platform {

namespace {

bool IsDirectory(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ParentOf(const std::string& host_path) {
  auto slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host_path.substr(0, slash);
}

std::string NameOf(const std::string& host_path) {
  auto slash = host_path.find_last_of('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

int DosErrorOfErrno(int err, const std::string& host_path) {
  switch (err) {
    case ENOENT:
      return IsDirectory(ParentOf(host_path)) ? doserr::kFileNotFound : doserr::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return doserr::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return doserr::kTooManyOpenFiles;
    case EXDEV:
      return doserr::kNotSameDevice;
    default:
      return doserr::kAccessDenied;
  }
}

}  // namespace vel::platform
