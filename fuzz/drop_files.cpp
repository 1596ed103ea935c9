// The text drop files DORINFO1.DEF, DOOR.SYS and DOOR32.SYS, read the way
// the door reads them: the file's first 40 lines, then each format's reader,
// then the line request the door opens the caller's line with. Input: a flag
// byte (bit 0: aliasUsage, bit 1: a host switch chose the line), then the
// file.

#include <cstdint>
#include <span>

#include "door/startup/DropFiles.h"
#include "fuzz/ScratchFiles.h"

using namespace vel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static fuzz::ScratchFiles scratch;
  const bool alias = (data[0] & 1) != 0;
  const bool keep_connection = (data[0] & 2) != 0;
  auto file = scratch.Holding("DROP.TXT", std::span(data + 1, size - 1), platform::OpenMode::kRead);
  const auto lines = platform::ReadTextLines(file, 40);

  door::SessionState state;
  state.caller.minutesLeft = door::kFallbackMinutesLeft;
  door::ReadDorinfoLines(lines, state.caller);
  door::LineRequest(state);

  state = {};
  door::ReadDoorSysLines(lines, alias, state.caller);
  door::LineRequest(state);

  state = {};
  state.connectionKindFromSwitch = keep_connection;
  door::ReadDoor32Lines(lines, alias, state.caller, state.connection, state.connectionKindFromSwitch);
  door::LineRequest(state);
  return 0;
}
