/*
 * Writes text to the caller in runs of one colour and waits for keys from the local keyboard or
 * the caller's port. The yes-or-no wait loops over the key wait, which checks the carrier and the
 * time left on each pass before it looks for input.
 */
#include "door/message/FlowText.h"

#include "common/CharClass.h"
#include "door/CallEnds.h"
#include "door/DoorContext.h"

namespace vel::door {

void WriteInClassColours(DoorContext& door, std::string_view text) {
  CharClass previous = CharClass::kNone;
  std::size_t run_start = 0;
  // Writes what has gathered since run_start in the colour still set, so it must run before the
  // colour changes. An empty run writes nothing.
  const auto flush = [&](std::size_t end) {
    if (end > run_start) door.io.Write(text.substr(run_start, end - run_start));
    run_start = end;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const CharClass cls = CharClassOf(static_cast<std::uint8_t>(text[i]));
    // A character of no class keeps the colour before it.
    if (cls == CharClass::kNone || cls == previous) continue;
    flush(i);
    // The background stays as it was: lastBackground 1 with class colour 14 gives 0x1E.
    const auto background = static_cast<std::uint8_t>(door.io.state.lastBackground << 4);
    door.io.SetColour(static_cast<std::uint8_t>(background | FixedClassColour(cls)));
    previous = cls;
  }
  flush(text.size());
}

void SetFlowColour(DoorContext& door, std::uint8_t colour) {
  if (door.state.caller.ansi) {
    door.io.SetColour(colour);
  } else {
    door.host.screen.SetTextAttr(colour);
  }
}

FlowKey WaitForFlowKey(DoorContext& door) {
  auto& keyboard = door.host.keyboard;
  while (true) {
    CheckCarrier(door);
    door.io.CheckTimeLeft();
    if (keyboard.KeyPressed()) {
      const std::uint8_t code = keyboard.ReadKey();
      if (code != 0) return {true, false, code};
      return {true, true, keyboard.ReadKey()};
    }
    if (door.io.RemoteWaiting()) return {false, false, door.io.PortGetChar(door.state.caller.commPort)};
    door.io.ReleaseTimeSlice();
  }
}

char WaitForYesOrNo(DoorContext& door) {
  while (true) {
    const FlowKey key = WaitForFlowKey(door);
    // A scan code can have the same number as a letter, so extended keys are dropped before the
    // comparison.
    if (key.extended) continue;
    if (key.code == 'Y' || key.code == 'y') return 'Y';
    if (key.code == 'N' || key.code == 'n') return 'N';
  }
}

}  // namespace vel::door
