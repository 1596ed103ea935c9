/*
 * Settles from small files whether the page makes a sound, whether the page hours count, whether
 * the caller is a VIP and which tune is played. The results meet in the session state, so order
 * matters: LoadQuietUsers resets the sound flag to on and must come before ReadPageStatus, which
 * only switches it off. ChoosePageTune relies on the VIP flag from LoadVipUsers. Both name checks
 * need the caller's name to be filled in already.
 */
#include "door/startup/ControlFiles.h"

#include <random>

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/NoPageRecord.h"
#include "door/base/DoorContext.h"

namespace vel::door {
namespace {

constexpr std::size_t kVipNameLength = 35;
constexpr std::size_t kRandomTuneLines = 25;

std::optional<std::vector<std::string>> ReadLinesIfPresent(const platform::FileSystem& files,
                                                           const std::string& path, std::size_t max_lines) {
  // A missing file gives no value while an empty one gives an empty list; ChoosePageTune treats
  // the two differently.
  if (!files.Exists(path)) return std::nullopt;
  auto file = files.Open(path, platform::OpenMode::kRead);
  return platform::ReadTextLines(file, max_lines);
}

}  // namespace

void LoadQuietUsers(DoorContext& door) {
  auto& state = door.state;
  state.quietUsers = {};
  state.soundOn = true;
  state.quietUser = false;
  const auto path = state.configDir + std::string(kNoPageFileName);
  const auto& files = door.host.files;
  if (!files.Exists(path)) return;
  // The size is optional, and one that could not be found compares unequal too, so it ends the run
  // in the same way.
  if (files.SizeOf(path) != kNoPageFileSize) {
    Say(door, "\xFA The file NOPAGE.CFG has an invalid file size.");
    Say(door, "\xFA It is either corrupt, or in an invalid format.");
    Say(door, "");
    EndStartUp(door, 8);
  }
  auto file = files.Open(path, platform::OpenMode::kRead);
  const auto records = ReadNoPageRecords(file);
  // Bounded by both lengths; table slots beyond the records read stay empty from the reset above.
  for (std::size_t i = 0; i < records.size() && i < state.quietUsers.size(); ++i) {
    state.quietUsers[i] = UpperCaseAscii(records[i].name.str());
  }
  // A free slot is empty and never names a caller, not even one whose name
  // is not known yet (the local test caller is filled in later).
  const auto caller = UpperCaseAscii(state.caller.fullName.str());
  for (const auto& name : state.quietUsers) {
    if (!name.empty() && name == caller) {
      state.soundOn = false;
      state.quietUser = true;
    }
  }
}

void ReadPageStatus(DoorContext& door) {
  auto& state = door.state;
  if (const auto lines = ReadLinesIfPresent(door.host.files, state.dropDirectory + "PageStat.Ra", 1)) {
    // An empty file or an empty first line gives a zero character, which matches neither status
    // and changes nothing.
    const char status = !lines->empty() && !lines->front().empty() ? lines->front()[0] : '\0';
    if (status == '2') state.soundOn = false;
    if (status == '3') state.ignoreHours = true;
  }
  if (door.io.ScrollLock()) state.soundOn = false;
}

void LoadVipUsers(DoorContext& door) {
  auto& state = door.state;
  state.vipUser = false;
  state.vipUsers = {};
  if (const auto lines =
          ReadLinesIfPresent(door.host.files, state.dropDirectory + "Vip.Ctl", state.vipUsers.size())) {
    for (std::size_t i = 0; i < lines->size() && i < state.vipUsers.size(); ++i) {
      // Names are cut to 35 characters here, before they are compared with the caller's name.
      state.vipUsers[i] = std::string_view((*lines)[i]).substr(0, kVipNameLength);
    }
  }
  const auto caller = UpperCaseAscii(state.caller.fullName.str());
  for (const auto& name : state.vipUsers) {
    if (!name.empty() && UpperCaseAscii(name.str()) == caller) state.vipUser = true;
  }
}

std::size_t PickRandomEntry(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 generator(seed);
  // Both bounds are included, so 25 entries give 0 to 24. A count of 0 would wrap to the largest
  // size_t and yield an index outside the list.
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
}

void ChoosePageTune(DoorContext& door) {
  auto& state = door.state;
  const auto& config = door.config;
  const auto& files = door.host.files;
  const auto random_path = state.configDir + "Random.Cfg";
  // The VIP branch belongs to this test: it is tried only when Random.Cfg is absent. If the file
  // is there but empty, or the line picked names no existing tune, the search goes on with the
  // regular tune.
  if (const auto lines = ReadLinesIfPresent(files, random_path, kRandomTuneLines)) {
    if (!lines->empty()) {
      const auto now = door.host.clock.Now();
      // The seconds of the day are widened before the shift: at 23:59:59 they are 86399, which
      // shifted by 20 needs 37 bits and would overflow an int.
      const std::uint64_t seed =
          static_cast<std::uint64_t>(door.host.clock.MonotonicMs()) ^
          (static_cast<std::uint64_t>(now.hour * 3600 + now.minute * 60 + now.second) << 20) ^
          static_cast<std::uint64_t>(now.millisecond);
      const auto& entry = (*lines)[PickRandomEntry(lines->size(), seed)];
      if (!entry.empty() && files.Exists(state.configDir + entry)) {
        state.pageTunePath = state.configDir + entry;
        return;
      }
    }
  } else if (state.vipUser && !config.vipPageTune.empty() && files.Exists(config.vipPageTune)) {
    state.pageTunePath = config.vipPageTune.str();
    return;
  }
  const std::string regular = config.regularPageTune.str();
  if (!regular.empty()) {
    // The name is tried as configured, then under the configuration directory, then under the drop
    // path; the first that exists wins.
    for (const std::string& candidate : {regular, state.configDir + regular, state.dropPath + regular}) {
      if (files.Exists(candidate)) {
        state.pageTunePath = candidate;
        return;
      }
    }
  }
  Say(door, "\xFA Error : Valid Page Tune Can Not Be Found \xFA ");
  EndStartUp(door, 4);
}

}  // namespace vel::door
