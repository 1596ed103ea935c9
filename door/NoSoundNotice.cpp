/*
 * Marks sound as missing and logs the reason when the speaker reports it; the destructor unhooks
 * the handler, which captures this object.
 */
#include "door/NoSoundNotice.h"

#include <string>

#include "door/DoorContext.h"

namespace vel::door {

NoSoundNotice::NoSoundNotice(DoorContext& door) : door_(door) {
  door_.host.speaker.SetNoSoundHandler([this](std::string_view why) {
    door_.state.soundOutputMissing = true;
    if (door_.log.is_open()) LogStamped(door_, std::string(kLogTag) + std::string(why));
  });
}

NoSoundNotice::~NoSoundNotice() { door_.host.speaker.SetNoSoundHandler({}); }

}  // namespace vel::door
