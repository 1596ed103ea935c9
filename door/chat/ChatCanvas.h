#pragma once
// What a chat window draws on: the picture both people see, addressed by
// absolute screen positions. The door's canvas writes through DoorIo to the
// local screen and to the caller; tests draw on a bare screen grid.

#include <cstdint>
#include <string_view>

namespace vel::door::chat {

class ChatCanvas {
 public:
  virtual ~ChatCanvas() = default;
  virtual void MoveTo(int x, int y) = 0;
  // Foreground colour 0..15 on black.
  virtual void SetColour(std::uint8_t colour) = 0;
  // Printable characters and backspaces at the cursor; never past column 79.
  virtual void Put(std::string_view text) = 0;
  // From the cursor to the end of its row; the cursor stays.
  virtual void ClearToEndOfRow() = 0;
};

}  // namespace vel::door::chat
