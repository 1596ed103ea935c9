/*
 * Keeps the current activity in the DoorContext and sends the consoles a complete status whenever
 * a scope begins or ends, or the page countdown moves. Scopes nest because each one remembers the
 * activity it replaced.
 */
#include "door/base/DoorActivity.h"

#include "door/base/DoorContext.h"

namespace vel::door {
namespace {

void Tell(DoorContext& door) {
  platform::DoorStatus status;
  status.activity = door.activity;
  // Outside paging the count is sent as 0, so that a leftover pageCountdown is not shown as
  // running.
  status.seconds_left = door.activity == platform::DoorActivity::kPaging ? door.state.pageCountdown : 0;
  status.reason = door.state.pageReason.str();
  door.host.consoles.SetActivity(status);
}

}  // namespace

ActivityScope::ActivityScope(DoorContext& door, platform::DoorActivity activity)
    : door_(door), before_(door.activity) {
  door_.activity = activity;
  Tell(door_);
}

ActivityScope::~ActivityScope() {
  door_.activity = before_;
  Tell(door_);
}

void TellPageCountdown(DoorContext& door) {
  if (door.activity == platform::DoorActivity::kPaging) Tell(door);
}

}  // namespace vel::door
