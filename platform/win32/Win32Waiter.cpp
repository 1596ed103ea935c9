#include "platform/win32/Win32Waiter.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

#include "platform/RunTimeError.h"
#include "platform/win32/Win32WaitHandle.h"

namespace vel::platform::win32 {

void Win32Waiter::Watch(WaitSource& source) { sources_.Watch(source); }

void Win32Waiter::Unwatch(WaitSource& source) { sources_.Unwatch(source); }

void Win32Waiter::BeforeBlocking() { sources_.BeforeUnwatchedBlock(); }

std::vector<int> EventKeyboard::WaitHandles() const {
  if (WaitHandle() == -1) return {};
  return {WaitHandle()};
}

void Win32Waiter::WaitForInput(std::int64_t max_ms) {
  screen_.Flush();
  // Timed on the steady clock itself, and a wait that times out looks
  // again: the system's tick may end it a little early.
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(max_ms, 0));
  std::vector<HANDLE> handles;
  std::vector<WaitSource*> watched;
  for (;;) {
    // What the keyboards (a console endpoint among them) have taken in, and
    // what is due by their deadline.
    keyboard_.Poll();
    if (termination_.Requested() || keyboard_.KeyPressed()) return;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    if (const auto deadline = keyboard_.deadline_ms()) {
      left = std::clamp<std::int64_t>(*deadline - clock_.MonotonicMs(), 0, left);
    }
    sources_.BeforeBlocking();

    // Slots: the termination first, then the keyboards', then each source
    // that has a handle. One wait takes at most 64 handles.
    handles.clear();
    watched.clear();
    if (termination_.wait_handle() != -1) handles.push_back(HandleFromWait(termination_.wait_handle()));
    for (const int keys : keyboard_.WaitHandles()) {
      if (handles.size() < MAXIMUM_WAIT_OBJECTS) handles.push_back(HandleFromWait(keys));
    }
    const std::size_t first_source = handles.size();
    for (WaitSource* source : sources_.list()) {
      if (source->WaitHandle() == -1 || handles.size() == MAXIMUM_WAIT_OBJECTS) continue;
      handles.push_back(HandleFromWait(source->WaitHandle()));
      watched.push_back(source);
    }
    const DWORD timeout = static_cast<DWORD>(std::min<std::int64_t>(left, INFINITE - 1));
    const DWORD result = handles.empty() ? (::Sleep(timeout), WAIT_TIMEOUT)
                                         : ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()),
                                                                    handles.data(), FALSE, timeout);
    if (result == WAIT_FAILED) throw RunTimeError(doserr::kDiskReadError, "wait failed");
    // The time, or a keyboard's deadline: the top of the loop sees it.
    if (result == WAIT_TIMEOUT) continue;
    // The wait names the first signalled handle only: each source is looked at.
    bool input = false;
    for (std::size_t i = 0; i < watched.size(); ++i) {
      // A source may have been unwatched by another one's OnReadable.
      if (!sources_.Has(*watched[i])) continue;
      if (::WaitForSingleObject(handles[first_source + i], 0) != WAIT_OBJECT_0) {
        watched[i]->OnQuiet();
      } else if (watched[i]->OnReadable()) {
        input = true;
      }
    }
    if (input) return;
    // A key, a console's bytes or the termination: the top of the loop sees it.
  }
}

}  // namespace vel::platform::win32
