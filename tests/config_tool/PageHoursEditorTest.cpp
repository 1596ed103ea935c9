// The page hours grid, moved over and switched as the SysOp does; where the
// cursor went shows in which half hour the next Enter switches.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "VelConfRun.h"

namespace {

using vel::config_tool::testing::MenuKeys;
using vel::config_tool::testing::ReadConfig;
using vel::config_tool::testing::RunToEnd;
using vel::config_tool::testing::WriteConfig;
using vel::platform::testing::TestHost;
namespace key = vel::platform::key;
namespace scan = vel::platform::scan;

// The keys for one run and the half hours that differ from the default table afterwards. Days
// count from 1 (Sunday) and slots from 1 (00:00 to 00:30), so 12:00 starts slot 25. A slot
// switched twice is back where it was and is not listed.
struct Case {
  const char* name;
  std::vector<std::pair<bool, std::uint8_t>> keys;  // (extended, code)
  std::vector<std::pair<int, int>> switched;        // (day, slot) that changed
};

constexpr std::pair<bool, std::uint8_t> Ext(std::uint8_t s) { return {true, s}; }
constexpr std::pair<bool, std::uint8_t> Ascii(std::uint8_t c) { return {false, c}; }

TEST(PageHoursEditor, KeysMoveAndSwitchTheHalfHours) {
  const auto right = Ext(scan::kRight), left = Ext(scan::kLeft), up = Ext(scan::kUp), down = Ext(scan::kDown);
  const auto home = Ext(scan::kHome), end = Ext(scan::kEnd);
  const auto space = Ascii(' '), enter = Ascii(key::kEnter), tab = Ascii(key::kTab);
  // In the first case two Enters on slot 1 cancel out, and only slot 2 changes. In the Tab case
  // End and Left reach slot 47, where Tab has no full hour left and stays; after Left to 46, Tab
  // lands on 48.
  const Case cases[] = {
      {"Enter switches and stays", {enter, enter, right, enter}, {{1, 2}}},
      {"Space switches and moves on", {right, space, enter}, {{1, 2}, {1, 3}}},
      {"Space on the last half hour stays there", {end, space, left, enter}, {{1, 48}, {1, 47}}},
      {"Tab moves an hour", {tab, enter}, {{1, 3}}},
      {"Tab on slot 47 does nothing, on 46 reaches 48",
       {end, left, tab, enter, left, tab, enter},
       {{1, 47}, {1, 48}}},
      {"Up on Sunday and Left on slot 1 do nothing", {up, left, enter}, {{1, 1}}},
      {"Down reaches Saturday and no further", {down, down, down, down, down, down, down, enter}, {{7, 1}}},
      {"Home goes to slot 1", {right, right, right, home, enter}, {{1, 1}}},
      {"Right stops at slot 48", {end, right, enter}, {{1, 48}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own host, since the saved table of one run would otherwise be the start
    // of the next.
    TestHost t;
    WriteConfig(t, vel::DefaultConfigRecord());
    MenuKeys keys(t.keyboard());
    keys.Choose(7, 1);
    for (const auto& [extended, code] : c.keys) extended ? keys.Scan(code) : keys.Key(code);
    keys.Key(key::kEscape).SaveAndExit();
    RunToEnd(t);
    vel::PageHoursTable expected = vel::DefaultConfigRecord().pageHours;
    // Flipping the default instead of setting a fixed value keeps the cases right whether a slot
    // starts open or closed.
    for (const auto& [day, slot] : c.switched) expected.Set(day, slot, !expected.Allowed(day, slot));
    EXPECT_TRUE(ReadConfig(t).pageHours == expected);
  }
}

TEST(PageHoursEditor, OpensOnSundayMidnightEachTime) {
  TestHost t;
  WriteConfig(t, vel::DefaultConfigRecord());
  MenuKeys keys(t.keyboard());
  // The first visit moves to Monday, slot 2, and switches nothing. Had the cursor been remembered,
  // the Enter of the second visit would change that slot instead of Sunday's first.
  keys.Choose(7, 1).Scan(scan::kDown).Scan(scan::kRight).Key(key::kEscape);
  keys.Choose(7, 1).Key(key::kEnter).Key(key::kEscape).SaveAndExit();
  RunToEnd(t);
  vel::PageHoursTable expected = vel::DefaultConfigRecord().pageHours;
  expected.Set(1, 1, true);
  EXPECT_TRUE(ReadConfig(t).pageHours == expected);
}

TEST(PageHoursEditor, AnAllowedHalfHourSwitchedOff) {
  TestHost t;
  WriteConfig(t, vel::DefaultConfigRecord());
  MenuKeys keys(t.keyboard());
  keys.Choose(7, 1);
  // Tab moves two slots, so 12 of them lead from slot 1 to 25.
  for (int i = 0; i < 12; ++i) keys.Key(key::kTab);  // 12:00, slot 25
  keys.Key(key::kEnter).Key(key::kEscape).SaveAndExit();
  RunToEnd(t);
  EXPECT_FALSE(ReadConfig(t).pageHours.Allowed(1, 25));
  // The count catches a second slot changed by accident: the default table allows 140.
  EXPECT_EQ(ReadConfig(t).pageHours.CountAllowed(), 139);
}

}  // namespace
