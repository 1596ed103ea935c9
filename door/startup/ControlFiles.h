#pragma once
// The small control files read at start-up: NoPage.Cfg (quiet callers),
// PageStat.Ra (the SysOp's page status), Vip.Ctl (VIP callers) and
// Random.Cfg (a random page tune). None is required.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vel::door {

struct DoorContext;

// Fills the quiet-user table and marks a quiet caller; a NoPage.Cfg of the
// wrong size ends the run with code 8.
void LoadQuietUsers(DoorContext& door);
// PageStat.Ra "2" silences the page, "3" lifts the page hours; Scroll Lock on
// silences it too.
void ReadPageStatus(DoorContext& door);
void LoadVipUsers(DoorContext& door);
// Random.Cfg, then the VIP tune, then the regular tune; none found ends the
// run with code 4.
void ChoosePageTune(DoorContext& door);

// Picks 0..count-1 (count > 0), seeded from the clock.
std::size_t PickRandomEntry(std::size_t count, std::uint64_t seed);

}  // namespace vel::door
