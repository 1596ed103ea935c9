#include "door/base/NoSoundNotice.h"

#include <string>

#include "door/base/DoorContext.h"
#include "door/base/StatusBar.h"

namespace vel::door {

NoSoundNotice::NoSoundNotice(DoorContext& door) : door_(door) {
  door_.host.speaker.SetNoSoundHandler([this](std::string_view why) {
    door_.state.soundOutputMissing = true;
    if (door_.log.is_open()) LogStamped(door_, std::string(kLogTag) + std::string(why));
    // The first tone is due on the session screen (a page, ALT-G): its status bar says so at once.
    if (door_.host.screen.full_screen()) ShowSoundState(door_, false);
  });
}

NoSoundNotice::~NoSoundNotice() { door_.host.speaker.SetNoSoundHandler({}); }

}  // namespace vel::door
