/*
 * Carries full chat minutes into hours: 0:59 becomes 1:00.
 */
#include "door/base/Session.h"

namespace vel::door {

void ChatTimer::AddMinute() {
  if (++minutes >= 60) {
    minutes = 0;
    ++hours;
  }
}

}  // namespace vel::door
