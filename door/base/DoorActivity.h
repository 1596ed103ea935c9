#pragma once
// What the door is doing, told to the consoles that watch every node from
// where it happens: a page and its countdown, a chat, the SysOp's shell, the
// caller's message. A scope ends by giving back what was done before, so a
// shell dropped to from a chat shows the chat again, and a call that ends
// inside a chat is in the door again while it closes.

#include "platform/ConsoleService.h"

namespace vel::door {

struct DoorContext;

class ActivityScope {
 public:
  ActivityScope(DoorContext& door, platform::DoorActivity activity);
  ~ActivityScope();
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;

 private:
  DoorContext& door_;
  platform::DoorActivity before_;
};

// The page's countdown has changed.
void TellPageCountdown(DoorContext& door);

}  // namespace vel::door
