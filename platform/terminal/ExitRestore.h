#pragma once
// The terminal must come back to the SysOp as it was, even when the process
// ends without unwinding the stack (exit() from a library, std::terminate
// after an uncaught exception). Objects that change the terminal register a
// restore action here while the change is in force; destructors remain the
// normal path.

namespace vel::platform::terminal {

using RestoreAction = void (*)(void* object);

// Actions run in reverse order of registration, once, at exit or terminate.
void RegisterExitRestore(RestoreAction action, void* object);
void UnregisterExitRestore(void* object);

}  // namespace vel::platform::terminal
