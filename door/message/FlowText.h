#pragma once
// How the leave-a-message flow talks to the caller: texts in the fixed
// colours of their character classes on both screens, colours only for a
// caller who understands them, and keys from either side with the carrier
// watched while waiting.

#include <cstdint>
#include <string_view>

namespace vel::door {

struct DoorContext;

// Each character in the fixed colour of its class, on both screens.
void WriteInClassColours(DoorContext& door, std::string_view text);

// The colour on both screens for a caller with ANSI; only locally otherwise.
void SetFlowColour(DoorContext& door, std::uint8_t colour);

struct FlowKey {
  bool local = false;     // from the SysOp's keyboard
  bool extended = false;  // code is a scan code
  std::uint8_t code = 0;
};

// The next key from either side. A lost carrier ends the call (exit 7), a
// used-up time ends it as the watchdog does.
FlowKey WaitForFlowKey(DoorContext& door);

// 'Y' or 'N' in either case; every other key, Enter included, is ignored.
char WaitForYesOrNo(DoorContext& door);

}  // namespace vel::door
