#pragma once
// The way every refused page leaves.

namespace vel::door {

struct DoorContext;

// Both screens cleared, blink restored, the session ended with `code`.
[[noreturn]] void EndPage(DoorContext& door, int code);

}  // namespace vel::door
