// WatchDirectory on Windows: a change notification on the directory's file
// names (a door's marker made or removed), its handle the one wait watches.

#include <windows.h>

#include <string>
#include <utility>

#include "platform/DirectoryWatch.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WaitHandle.h"

namespace vel::platform {
namespace {

class ChangeNotification final : public DirectoryWatch {
 public:
  ChangeNotification(HANDLE handle, std::wstring directory)
      : handle_(handle), directory_(std::move(directory)) {}
  ~ChangeNotification() override { ::FindCloseChangeNotification(handle_); }
  ChangeNotification(const ChangeNotification&) = delete;
  ChangeNotification& operator=(const ChangeNotification&) = delete;

  int WaitHandle() const override { return win32::WaitHandleOf(handle_); }

  bool TakeChanges() override {
    if (::WaitForSingleObject(handle_, 0) != WAIT_OBJECT_0) return false;
    // The notification says only that something changed: whoever watches
    // looks at the directory again. Asking for the next one resets it.
    ::FindNextChangeNotification(handle_);
    // A directory removed under the notification tells nothing more.
    ended_ = ::GetFileAttributesW(directory_.c_str()) == INVALID_FILE_ATTRIBUTES;
    return true;
  }
  bool ended() const override { return ended_; }

 private:
  HANDLE handle_;
  std::wstring directory_;
  bool ended_ = false;
};

}  // namespace

// No signal interrupts a call on Windows: the termination has nothing to end here.
std::unique_ptr<DirectoryWatch> WatchDirectory(const std::string& directory, const Termination&,
                                               std::string& why) {
  std::wstring wide = win32::Widen(directory);
  const HANDLE handle = ::FindFirstChangeNotificationW(wide.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
  if (handle == INVALID_HANDLE_VALUE) {
    why = "changes in " + directory + " cannot be watched (" + win32::Win32ErrorText(::GetLastError()) + ")";
    return nullptr;
  }
  return std::make_unique<ChangeNotification>(handle, std::move(wide));
}

}  // namespace vel::platform
