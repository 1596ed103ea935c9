// The "@" codes of configured texts, the paging window of "@Y"/"@Z", and the
// "*" codes of configured command lines.

#include <gtest/gtest.h>

#include <string>

#include "common/ConfigRecord.h"
#include "door/base/CommandCodes.h"
#include "door/base/TextCodes.h"

namespace vel::door {
namespace {

// The date is fixed, so only the time and the weekday vary between cases. The weekday is set by
// the argument and is not worked out from the date; it counts from Sunday as 0, which makes the
// default a Monday.
platform::LocalTime At(int hour, int minute, int day_of_week = 1) {
  platform::LocalTime t;
  t.year = 1998;
  t.month = 3;
  t.day = 5;
  t.day_of_week = day_of_week;
  t.hour = hour;
  t.minute = minute;
  return t;
}

// Opens the same half-hour slots, both ends included, on all seven days. Slots count from 1 at
// midnight, so slot s starts (s - 1) * 30 minutes into the day: 25 starts at 12:00, and 44 starts
// at 21:30 and ends at 22:00.
PageHoursTable OpenSlots(int from, int to) {
  PageHoursTable table;
  for (int day = 1; day <= 7; ++day) {
    for (int s = from; s <= to; ++s) table.Set(day, s, true);
  }
  return table;
}

TEST(NextPagingWindow, Table) {
  struct Case {
    const char* name;
    PageHoursTable hours;
    platform::LocalTime now;
    PagingWindow expected;
  };
  // The search starts at the slot after the current one. At 12:10, inside slot 25, the answer is
  // therefore 12:30, and at 21:40, inside the last open slot, there is none. An empty start means
  // no window is left today; an empty end after a real start means the window runs to midnight.
  const Case cases[] = {
      {"before the default hours", OpenSlots(25, 44), At(10, 10), {"12:00", "22:00"}},
      {"late in the last open slot", OpenSlots(25, 44), At(21, 40), {"", ""}},
      {"half-hour start and end", OpenSlots(19, 20), At(8, 15), {"09:00", "10:00"}},
      {"open to midnight", OpenSlots(40, 48), At(8, 0), {"19:30", ""}},
      {"nothing open", PageHoursTable{}, At(0, 0), {"", ""}},
      {"inside an open period the next slot counts", OpenSlots(25, 44), At(12, 10), {"12:30", "22:00"}},
      {"last slot of the day", OpenSlots(1, 48), At(23, 45), {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NextPagingWindow(c.hours, c.now), c.expected);
  }
}

TEST(NextPagingWindow, UsesTodaysRow) {
  PageHoursTable hours;
  // Table rows count days from 1 and the clock's weekday from 0, so weekday 2 reads row 3. Slot 30
  // starts 29 half hours after midnight, at 14:30.
  hours.Set(3, 30, true);  // Tuesday 14:30
  EXPECT_EQ(NextPagingWindow(hours, At(9, 0, 2)), (PagingWindow{"14:30", "15:00"}));
  EXPECT_EQ(NextPagingWindow(hours, At(9, 0, 1)), (PagingWindow{"", ""}));
}

TEST(ExpandTextCodes, Table) {
  ConfigRecord config = DefaultConfigRecord();
  config.coSysopName1 = "Alice";
  config.coSysopName2 = "";
  config.coSysopName3 = "Carol";
  config.sysopAlias = "Sparky";
  // The board's name holds a code itself, to show what happens to codes that arrive inside a
  // value.
  config.bbsName = "The @S Board";
  config.sysopName = "Bob";
  const ChatTimer timer{1, 5};
  struct Case {
    const char* name;
    std::string text;
    std::string first;
    platform::LocalTime now;
    std::string expected;
  };
  // Codes are replaced one kind after another, not in a single pass over the text. "@B" comes
  // before "@S", so the "@S" it brings in still becomes "Bob"; "@1" is done before "@F", so an
  // "@1" in the caller's name stays. Text put in for a code is not searched again for that same
  // code.
  const Case cases[] = {
      {"greeting", "Hey @F, What's up?", "JOHN", At(10, 0), "Hey JOHN, What's up?"},
      {"two in a row", "@F@F", "Ann", At(10, 0), "AnnAnn"},
      {"at before a code", "@@F", "Ann", At(10, 0), "@Ann"},
      {"empty name vanishes", "[@2]", "Ann", At(10, 0), "[]"},
      {"names", "@1 @3 @A @S @R", "Ann", At(10, 0), "Alice Carol Sparky Bob Ann"},
      {"a later code inside a value expands", "@B", "Ann", At(10, 0), "The Bob Board"},
      {"an earlier code inside a value stays", "@F", "x@1", At(10, 0), "x@1"},
      {"a value holding its own code", "@F!", "@F", At(10, 0), "@F!"},
      {"chat timer", "@C", "", At(10, 0), "01:05"},
      {"date", "@D", "", At(10, 0), "03-05-98"},
      {"version", "v@V", "", At(10, 0), "v3.80"},
      {"time after midnight", "@T", "", At(0, 7), "12:07a"},
      {"time at half past noon", "@T", "", At(12, 30), "12:30p"},
      {"time in the afternoon", "@T", "", At(13, 5), "01:05p"},
      {"paging window", "From @Y To @Z.", "", At(10, 10), "From 12:00 To 22:00."},
      {"no window left", "[@Y][@Z]", "", At(21, 40), "[][]"},
      {"lower case and unknown letters stay", "@f @x @q @", "Ann", At(10, 0), "@f @x @q @"},
      {"empty text", "", "Ann", At(10, 0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExpandTextCodes(c.text, TextCodeValues{config, c.first, timer, c.now}), c.expected);
  }
}

TEST(ExpandTextCodes, CutsAt255Characters) {
  const ConfigRecord config = DefaultConfigRecord();
  const std::string name(40, 'n');
  std::string many;
  for (int i = 0; i < 10; ++i) many += "@F";
  // Ten names of 40 make 400 characters. The cut falls inside the seventh: six whole names give
  // 240, and 15 more letters reach 255.
  const auto result = ExpandTextCodes(many, TextCodeValues{config, name, {}, At(10, 0)});
  EXPECT_EQ(result, std::string(255, 'n'));
  EXPECT_EQ(ExpandTextCodes(std::string(300, 'a'), TextCodeValues{config, name, {}, At(10, 0)}).size(), 255u);
}

TEST(ChatTimer, HoursGoUpAtSixtyMinutes) {
  // Two digits are the least the hours take, not the most: the next minute gives 100:00, which
  // must not be cut or wrap to 00.
  ChatTimer timer{99, 59};
  timer.AddMinute();
  EXPECT_EQ(timer.hours, 100);
  EXPECT_EQ(timer.minutes, 0);
  const ConfigRecord config = DefaultConfigRecord();
  EXPECT_EQ(ExpandTextCodes("@C", TextCodeValues{config, "", timer, At(10, 0)}), "100:00");
}

TEST(ExpandCommandCodes, Table) {
  const CommandCodeValues values{"C:\\COMMAND.COM", 2, "14400", 1, 45};
  struct Case {
    std::string text;
    std::string expected;
  };
  // "*M", "*S", "*A" and "*V" are replaced by nothing. In the fourth case that leaves a blank
  // after 45, which goes because blanks at the end are trimmed. Codes count in upper case only, so
  // "*n" stays.
  const Case cases[] = {
      {"C:\\UTIL\\EDIT.EXE *N MSG.TXT", "C:\\UTIL\\EDIT.EXE 2 MSG.TXT"},
      {"C:\\MSG*M\\", "C:\\MSG\\"},
      {"*C /C X", "C:\\COMMAND.COM /C X"},
      {"DOOR.EXE *B *P *T *S*A*V", "DOOR.EXE 14400 1 45"},
      {"*N*N", "22"},
      {"LOG*N.TXT   ", "LOG2.TXT"},
      {"*n stays", "*n stays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExpandCommandCodes(c.text, values), c.expected);
  }
}

TEST(ExpandCommandCodes, ValueHoldingItsCodeEnds) {
  // The first value holds its own code twice. Replacing until no "*C" was left would make the text
  // grow without end, so inserted text must be stepped over.
  const CommandCodeValues values{"*C*C", 1, "*B", 0, 0};
  EXPECT_EQ(ExpandCommandCodes("*C *B", values), "*C*C *B");
}

}  // namespace
}  // namespace vel::door
