#pragma once
// The SysOp's rules before he is disturbed, in the order the paging sequence
// applies them: pages per call, the length of the reason, the paging hours
// with the emergency page. Each returns when the page may go on, or ends the
// call with its screen, log line and exit code (10 to 13).

namespace vel::door {

struct DoorContext;

// Right after the page header; only with EXITINFO.BBS, which holds the count.
void CheckPageLimit(DoorContext& door);
// After the reason is typed: stores and logs it, refuses a short one.
void CheckPageReason(DoorContext& door);
// After that: outside the hours, OutHours or the built-in texts, the
// emergency page, the message offer.
void CheckPagingHours(DoorContext& door);

// leaveMessageString centred, then Y or N; Y starts the leave-a-message flow.
void OfferMessage(DoorContext& door);

}  // namespace vel::door
