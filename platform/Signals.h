#pragma once
// The BBS ends a door with SIGHUP or SIGTERM (and a SysOp at a console
// program with SIGINT). The handlers only note the request; the program sees
// it at its next wait and ends the call as on a lost carrier, so every
// destructor (terminal modes, files, locks) runs. SIGPIPE is ignored: a
// caller who vanished shows up as a failed write, never as a killed door.

#include <functional>

#include "platform/Termination.h"

namespace vel::platform {

// Installs the handlers; later calls do nothing. Called by MakeRealHost.
void InstallTerminationHandlers();

// SIGHUP, SIGTERM or SIGINT has arrived since the handlers were installed.
bool TerminationRequested();

// Asks for the end as SIGHUP does, from the program itself: its own terminal
// has hung up where the signal went to another process of the session (a
// shell that ignores it, a tmux server killed while the job was stopped).
void RequestTermination();

// A descriptor that becomes readable when a termination signal arrives, so
// that a wait in poll() wakes at once (no race with a signal that lands just
// before the poll); -1 before InstallTerminationHandlers.
int TerminationWaitHandle();

// A descriptor that becomes readable when the terminal's size changes
// (SIGWINCH), so that a waiting program draws the screen for the new size at
// once; -1 before InstallTerminationHandlers.
int ResizeWaitHandle();

// Whether the size has changed since the last call (its wake-up on
// ResizeWaitHandle is the caller's to drain). A program that goes on
// without blocking (a tune's notes slept through, keys looked for without
// waiting) never sees the handle readable, and finds the signal here
// without a system call.
bool TakeResizeNotice();

// From the first call on (the full screen's start), a request to stop
// (SIGTSTP: a shell's job control, kill -TSTP) stops the process at its next
// wait, which gives the terminal back first, instead of at once. Curses,
// finding the signal handled, installs no handler of its own and leaves the
// signal alone around every refresh. Nothing before InstallTerminationHandlers.
void StopAtWaits();

// A descriptor that becomes readable when a stop is asked for after
// StopAtWaits; -1 before InstallTerminationHandlers.
int StopWaitHandle();

// Whether a stop has been asked for since the last call (its wake-up on
// StopWaitHandle is the caller's to drain), as TakeResizeNotice.
bool TakeStopRequest();

// Runs `give_back` (the terminal's own modes and screen restored before a
// stop) with SIGTTOU ignored. A door run by another program of its job (a
// BBS) may be asked to stop after the shell has already taken the terminal
// back from that program; a change of the terminal's modes would then stop
// the door halfway, the stop that follows would come after the shell's "fg"
// had continued it, and the door would stay stopped.
void GiveTerminalBack(const std::function<void()>& give_back);

// Stops the process as SIGTSTP does by default (the shell sees a stopped
// job) and returns once it is continued.
void StopUntilContinued();

// The host's Termination: the signals above.
class SignalTermination final : public Termination {
 public:
  bool Requested() const override { return TerminationRequested(); }
  int wait_handle() const override { return TerminationWaitHandle(); }
};

}  // namespace vel::platform
