#include "platform/DirectoryWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "platform/SystemCalls.h"

namespace vel::platform {
namespace {

class InotifyWatch final : public DirectoryWatch {
 public:
  InotifyWatch(int fd, const Termination& termination) : fd_(fd), termination_(termination) {}
  ~InotifyWatch() override { close(fd_); }
  InotifyWatch(const InotifyWatch&) = delete;
  InotifyWatch& operator=(const InotifyWatch&) = delete;

  int WaitHandle() const override { return fd_; }

  bool TakeChanges() override {
    // Which entry changed is not needed: whoever watches looks at the
    // directory again, which also covers an overflowed queue.
    bool changed = false;
    alignas(inotify_event) std::array<char, 4096> events;
    for (;;) {
      const auto n = UnlessWouldBlock(termination_, [&] { return read(fd_, events.data(), events.size()); });
      if (!n || *n <= 0) return changed;
      changed = true;
      for (long at = 0; at + static_cast<long>(sizeof(inotify_event)) <= *n;) {
        inotify_event event;
        std::memcpy(&event, events.data() + at, sizeof event);
        // The system drops the watch once the directory is gone (IN_IGNORED).
        if ((event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) ended_ = true;
        at += static_cast<long>(sizeof(inotify_event) + event.len);
      }
    }
  }
  bool ended() const override { return ended_; }

 private:
  int fd_;
  const Termination& termination_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<DirectoryWatch> WatchDirectory(const std::string& directory, const Termination& termination,
                                               std::string& why) {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    why = "changes in " + directory + " cannot be watched (" + std::strerror(errno) + ")";
    return nullptr;
  }
  // A socket is made by bind (create) and given up by unlink (delete); a
  // directory renamed or removed under the watch ends it.
  constexpr std::uint32_t kChanges =
      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  if (inotify_add_watch(fd, directory.c_str(), kChanges) < 0) {
    why = "changes in " + directory + " cannot be watched (" + std::strerror(errno) + ")";
    close(fd);
    return nullptr;
  }
  return std::make_unique<InotifyWatch>(fd, termination);
}

}  // namespace vel::platform
