#pragma once
// The ways a call ends outside a normal end of chat, each with its message
// box on the local screen (hang-up, security lockout, lost carrier, time used
// up, the thank-you exit), and the SysOp's two pranks on the caller's line
// (the bell, line noise). Paging and the chats share them.

namespace vel::door {

struct DoorContext;

// ALT-H: the caller is hung up (tried twice), exit 0.
[[noreturn]] void HangUpCaller(DoorContext& door);
// ALT-B: security level 0 in EXITINFO.BBS (RemoteAccess, not local), then
// hung up like ALT-H, exit 0.
[[noreturn]] void LockOutCaller(DoorContext& door);
// ALT-X: thanks the caller and returns him to the BBS without hanging up, exit 0.
[[noreturn]] void ThankYouExit(DoorContext& door);
// The carrier is gone: exit 7 (the same code as the I/O layer's watchdog).
[[noreturn]] void EndCarrierLost(DoorContext& door);
// The caller's time is used up: exit 9 (the same code as the watchdog).
[[noreturn]] void EndTimeExpired(DoorContext& door);

// The carrier test of every wait: a caller whose carrier is gone, or a BBS
// that asked the door to end (also in a local session), ends the call with
// EndCarrierLost. A local session or a local port without a line handed over
// has no carrier to lose.
void CheckCarrier(DoorContext& door);

// Ctrl-G: bells to the caller; in local mode, with allowCtrlGBeep and the
// sound on, a short tune on the local speaker between them.
void RingCallerBell(DoorContext& door);
// ALT-L: a burst of random high characters at a random place of both screens.
void LineNoise(DoorContext& door);

// Whether the caller is the program's maker, who may do what other callers
// may not. The maker's name is left empty, so no caller ever is, whatever
// name he gives.
bool CallerIsMaker(const DoorContext& door);

}  // namespace vel::door
