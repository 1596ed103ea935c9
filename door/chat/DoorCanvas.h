#pragma once
// The chat's canvas on both screens through DoorIo. It remembers where its
// own writes left the cursor, so a character typed where the cursor already
// stands costs the caller no cursor sequence, and a move from there only the
// shortest motion (the next row's start is a CR LF); once anything else has been
// sent to the caller, or the local cursor has moved, the position is sent
// again. A colour is sent only when it differs from the one the canvas set
// last, for the same reason, and then as the change of foreground alone
// where DoorIo knows the caller's colour.

#include "door/chat/ChatCanvas.h"
#include "doorio/DoorIo.h"

namespace vel::door::chat {

class DoorCanvas final : public ChatCanvas {
 public:
  explicit DoorCanvas(doorio::DoorIo& io) : io_(io) {}

  void MoveTo(int x, int y) override;
  void SetColour(std::uint8_t colour) override;
  void Put(std::string_view text) override;
  void ClearToEndOfRow() override;
  // Something else wrote on the screens: the next MoveTo is sent.
  void Forget() {
    known_ = false;
    colour_known_ = false;
  }

 private:
  bool CursorKnownAt(int x, int y) const;

  doorio::DoorIo& io_;
  bool known_ = false;
  int x_ = 1;
  int y_ = 1;
  bool colour_known_ = false;
  std::uint8_t colour_ = 7;
  std::uint64_t sends_ = 0;
};

}  // namespace vel::door::chat
