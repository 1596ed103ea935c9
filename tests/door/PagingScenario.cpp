/*
 * Sets up a paging caller's installation and lets a test look at the run, or step into it, at
 * chosen times. Tests script keys and register watches first, then call Run, which writes the
 * configuration and starts the door. A hook on the virtual clock fires each watch once, when its
 * time is reached or passed, and it either runs an action or copies both screens and the log. The
 * remaining methods read the files the door left behind.
 */
#include "PagingScenario.h"

#include "common/NoPageRecord.h"
#include "door/base/ExitInfoRecord.h"
#include "tests/support/DoorDirectory.h"

namespace vel::door::testing {

PagingScenario::PagingScenario() {
  s.config.remoteAccessMode = true;
  s.config.bbsName = "The Board";
  AllowPagingAllWeek(s.config);
  s.WriteDorinfo();
  s.WriteExitInfo("", kExitInfoSize);
  s.host().WriteFile("UserOn.BBS", std::vector<std::uint8_t>(2 * 214, 0));
  s.host().clock().set_after_advance([this] {
    host().waiter().CheckBudget();
    // An action must not add watches, since growing the vector would invalidate this loop.
    for (Watch& watch : watches_) {
      if (!watch.screens->taken && host().clock().MonotonicMs() >= watch.at_ms) Take(watch);
    }
  });
}

void PagingScenario::Take(Watch& watch) {
  Screens& screens = *watch.screens;
  // Set before the action runs, so that an action which advances the clock cannot start itself
  // again.
  screens.taken = true;
  if (watch.action) {
    watch.action();
    return;
  }
  screens.local = host().screen();
  screens.sent = host().caller().transmitted();
  screens.caller = std::make_unique<CallerTerminal>();
  screens.caller->Receive(screens.sent);
  screens.log = UnstampedLogLines(host().ReadTextFile("VELMORA.LOG").value_or(""));
}

const Screens& PagingScenario::ScreensAt(std::int64_t at_ms) {
  watches_.push_back(Watch{at_ms, std::make_unique<Screens>()});
  // The Screens live on the heap, so this reference stays good when later watches make the vector
  // grow.
  return *watches_.back().screens;
}

void PagingScenario::MakeCallerQuiet() {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < kNoPageRecordCount; ++i) {
    const auto record = WriteNoPageRecord(NewNoPageRecord(i == 0 ? "John Smith" : ""));
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  host().WriteFile("NoPage.Cfg", bytes);
}

void PagingScenario::DoAt(std::int64_t at_ms, std::function<void()> action) {
  watches_.push_back(Watch{at_ms, std::make_unique<Screens>(), std::move(action)});
}

void PagingScenario::CallerTypes(std::string_view text) {
  auto& timeline = host().timeline();
  if (timeline.Cursor() < kReasonInputOpenMs) timeline.Pause(kReasonInputOpenMs - timeline.Cursor());
  host().caller().Send(text);
}

int PagingScenario::Run(const std::vector<std::string>& args) {
  s.WriteConfig();
  return s.Run(args);
}

std::vector<std::string> PagingScenario::EventLog() const {
  auto lines = Log();
  if (!lines.empty() && lines.front().find("Logfile created") != std::string::npos) {
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(3, lines.size()));
  }
  return lines;
}

std::vector<std::uint8_t> PagingScenario::ExitInfo() {
  return s.host().ReadFile("EXITINFO.BBS").value_or(std::vector<std::uint8_t>{});
}

std::string PagingScenario::ExitInfoReason() {
  const auto bytes = ExitInfo();
  if (bytes.size() < kExitInfoSize) return "<no record>";
  // The first byte holds the length and the text follows it: the length is at 2182, the text from
  // 2183.
  return std::string(reinterpret_cast<const char*>(&bytes[kExitInfoReasonOffset + 1]),
                     bytes[kExitInfoReasonOffset]);
}

std::string Trimmed(std::string row) {
  // For a row of blanks the search gives npos, and npos + 1 is 0, so the whole row goes.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

}  // namespace vel::door::testing
