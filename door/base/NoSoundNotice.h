#pragma once
// The sound output is chosen when the first tone is due (a door that never
// pages never loads an audio library). If nothing can sound then, the door
// says so where the SysOp looks afterwards, never over the session screen:
// a line in the log, and the status bar's sound field shows "Off" from then
// on, during that page too.

namespace vel::door {

struct DoorContext;

class NoSoundNotice {
 public:
  // Listens on the host's speaker while it lives.
  explicit NoSoundNotice(DoorContext& door);
  ~NoSoundNotice();
  NoSoundNotice(const NoSoundNotice&) = delete;
  NoSoundNotice& operator=(const NoSoundNotice&) = delete;

 private:
  DoorContext& door_;
};

}  // namespace vel::door
