#include "door/LeaveMessage.h"

namespace vel::door {

// Until the message flow is in, an offer ends as if the caller declined.
void LeaveMessage(DoorContext& door, int mode) {
  (void)door;
  (void)mode;
}

}  // namespace vel::door
