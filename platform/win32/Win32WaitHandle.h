#pragma once
// A Win32 handle as the `int` a WaitSource or a Termination names it by.
// 64-bit Windows keeps handles to 32 significant bits so that 32-bit and
// 64-bit processes can share them: a handle truncated to 32 bits and
// sign-extended back is the same handle. -1 (INVALID_HANDLE_VALUE) stays -1:
// nothing to wait on.

#include <cstdint>

namespace vel::platform::win32 {

inline int WaitHandleOf(void* handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }

inline void* HandleFromWait(int wait_handle) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(wait_handle));
}

}  // namespace vel::platform::win32
