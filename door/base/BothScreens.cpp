/*
 * Splits text into runs of one character class, so that a colour is sent per run and not per
 * character, and picks between shared output and separate output for the two screens. With ANSI
 * everything goes through door.io; without it, colour and clearing are done on the local screen
 * directly, so no colour request goes through door.io.
 */
#include "door/base/BothScreens.h"

#include "common/CharClass.h"
#include "door/base/DoorContext.h"

namespace vel::door {

std::string Centred(std::string_view text) {
  // A text of 11 characters gets 40 - 5 = 35 spaces; from 80 characters on the result is 0 or less
  // and no space is added.
  const int spaces = 40 - static_cast<int>(text.size() / 2);
  return std::string(static_cast<std::size_t>(spaces < 1 ? 0 : spaces), ' ') + std::string(text);
}

void WriteFixedColoured(DoorContext& door, std::string_view text) {
  CharClass previous = CharClass::kNone;
  std::size_t run_start = 0;
  auto flush = [&](std::size_t end) {
    if (end > run_start) door.io.Write(text.substr(run_start, end - run_start));
    run_start = end;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const CharClass cls = CharClassOf(static_cast<std::uint8_t>(text[i]));
    // A character without a class stays in the current run and keeps the colour before it.
    if (cls == CharClass::kNone || cls == previous) continue;
    // The finished run must go out before the colour changes, or it would appear in the next run's
    // colour.
    flush(i);
    const auto background = static_cast<std::uint8_t>(door.io.state.lastBackground << 4);
    door.io.SetColour(static_cast<std::uint8_t>(background | FixedClassColour(cls)));
    previous = cls;
  }
  flush(text.size());
}

void WriteForCaller(DoorContext& door, std::string_view text) {
  if (door.state.caller.ansi) {
    WriteFixedColoured(door, text);
  } else {
    door.io.Write(text);
  }
}

void SetCallerColour(DoorContext& door, std::uint8_t colour) {
  if (door.state.caller.ansi) {
    door.io.SetColour(colour);
  } else {
    door.host.screen.SetTextAttr(colour);
  }
}

void ClearBothScreens(DoorContext& door) {
  if (door.state.caller.ansi) {
    door.io.ClearScreen();
  } else {
    door.io.WriteRemote("\f", 0);
    door.host.screen.ClrScr();
  }
}

}  // namespace vel::door
