#pragma once
// The whole run of the door: start-up, the session, and the one place where
// every ending (SessionEnd, a run-time error) becomes the exit code.

#include <string>
#include <vector>

#include "platform/Host.h"

namespace vel::door {

struct DoorContext;

// args excludes the program name. A run that ends before its session screen
// leaves its messages in `start_up_end` (UTF-8 lines) for standard error.
int RunDoor(platform::Host& host, const std::vector<std::string>& args, std::string* start_up_end = nullptr);

// The session after start-up; it always ends through EndSession.
[[noreturn]] void RunSessionFlow(DoorContext& door);

// "> date time Vel\376 Velmora v3.80 Executed - Node n", and the random tune
// when Random.Cfg is in use.
void LogDoorStarted(DoorContext& door);

}  // namespace vel::door
