/*
 * Checks the configuration record against its 2625-byte file layout, and the page-hour and border
 * helpers that go with it. Expected bytes are put together by hand with the ByteFixture functions,
 * then compared with what WriteConfigRecord produces and fed to ReadConfigRecord. Testing each
 * direction against the fixture, not against the other, keeps a mistake shared by reader and
 * writer from cancelling out. Later tests damage or shorten the same fixture to pin down how bad
 * input is read.
 */
#include "common/ConfigRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ByteFixture.h"

namespace vel {
namespace {

using namespace vel::testing;

// Days run from 1 to 7 and slots from 1 to 48, one byte each, day by day. Day 3, slot 7 is at 206
// + 96 + 6 = 308; the last, day 7, slot 48, is at 541, just before the field at 542.
std::size_t PageHourOffset(int day, int slot) { return 206 + 48 * (day - 1) + (slot - 1); }

// A new configuration, byte by byte from the file layout.
Bytes DefaultFixture() {
  // Starting from zeros leaves fields that are not set below, such as emergencyPassword at 948, as
  // strings of length 0.
  Bytes b(2625, 0);
  PutText(b, 0, PaddedTo80("Velmora v3.80 \355 Configuration File"));
  b[80] = 26;
  b[81] = '[';
  b[82] = ']';
  // Two bytes, low byte first: 30 is stored as 1E 00, which is why these offsets go up in twos.
  PutInt16(b, 83, 30);
  PutInt16(b, 85, 0);
  PutInt16(b, 87, 5);
  PutInt16(b, 89, 3);
  PutInt16(b, 91, 2);
  PutInt16(b, 93, 13);
  PutInt16(b, 95, 74);
  PutInt16(b, 97, 13);
  PutInt16(b, 99, 0);
  b[101] = 1;
  // The border is six bare characters at 102 to 107 with no length byte, hence PutText and not
  // PutString.
  PutText(b, 102, "\325\270\324\276\315\263");
  b[108] = 0;
  const int colours[18] = {9, 11, 7, 15, 1, 9, 11, 7, 15, 1, 1, 11, 11, 9, 9, 1, 1, 0};
  // k = 1 lands on 109 and k = 18 on 143. The eighteenth value is the spare word after the
  // colours.
  for (int k = 1; k <= 18; ++k) PutInt16(b, 107 + 2 * k, colours[k - 1]);
  // The length byte comes first: 10 at offset 145, then the text from 146. A 60-character string
  // takes 61 bytes, so the page hours can begin at 206.
  PutString(b, 145, "Noname BBS");
  for (int day = 1; day <= 7; ++day) {
    // Slots are half hours counted from midnight, so slot 25 begins at 12:00 and slot 44 ends at
    // 22:00.
    for (int slot = 25; slot <= 44; ++slot) b[PageHourOffset(day, slot)] = 1;
  }
  PutString(b, 755, "\372\376 Default Origin Line \376\372");
  PutString(b, 826, "Comments To SysOp");
  PutString(b, 887, "VELMORA.LOG");
  PutString(b, 1009, "System Operator");
  PutString(b, 1070, "PAGE.VEL");
  PutString(b, 1131, "VIP.VEL");
  PutString(b, 1192, "VelDump.Txt");
  PutString(b, 1497, "Hey @F, What's up?");
  PutString(b, 1598, "Why Would You Like To Chat With The SysOp??");
  PutString(b, 1699, "Paging The SysOp, Please Be Patient");
  PutString(b, 1800, "Editing User Statistics, Please Wait..");
  PutString(b, 1901, "SysOp Has Dropped To DOS, One Moment..");
  PutString(b, 2002, "Preparing To View Textfile, One Moment..");
  PutString(b, 2103, "Viewing SysOp Help Keys, One Moment..");
  PutString(b, 2204, "Would You Like To Leave The SysOp A Message?");
  PutString(b, 2305, "The SysOp Isn't Available For A Chat Right Now.");
  PutString(b, 2406, "The SysOp Will Next Be Available From @Y To @Z.");
  PutString(b, 2507, "The SysOp Will Not Be Available For Chat Until Tomorrow.");
  // disableBleep .. allowCtrlGBeep
  const int flags[17] = {0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1};
  // The 17 flags fill 2608 to 2624, the last byte of the record.
  for (int i = 0; i < 17; ++i) b[2608 + i] = static_cast<std::uint8_t>(flags[i]);
  return b;
}

TEST(ConfigRecord, DefaultsSitAtTheirOffsets) {
  const Bytes fixture = DefaultFixture();
  const auto written = WriteConfigRecord(DefaultConfigRecord());
  EXPECT_EQ(AsBytes(written), fixture);
  EXPECT_EQ(ReadConfigRecord(fixture), DefaultConfigRecord());
}

// Every field holds a value of its own, so a field read or written at another
// field's place shows; the offsets are the file's, listed here afresh.
TEST(ConfigRecord, EveryFieldAtItsOffset) {
  using R = ConfigRecord;
  struct Int16Field {
    std::size_t offset;
    std::int16_t R::*member;
  };
  // Each offset doubles as the field's test value further down, which makes the values distinct. A
  // new field needs an entry here, in file order for easy checking against the layout.
  const Int16Field int16_fields[] = {
      {83, &R::pageDuration},
      {85, &R::boardNumber},
      {87, &R::maxPages},
      {89, &R::pageReasonLength},
      {91, &R::clockX},
      {93, &R::clockY},
      {95, &R::timerX},
      {97, &R::timerY},
      {109, &R::colourSysPunctuation},
      {111, &R::colourSysNumbers},
      {113, &R::colourSysUpperCase},
      {115, &R::colourSysLowerCase},
      {117, &R::colourSysHighBit},
      {119, &R::colourUsrPunctuation},
      {121, &R::colourUsrNumbers},
      {123, &R::colourUsrUpperCase},
      {125, &R::colourUsrLowerCase},
      {127, &R::colourUsrHighBit},
      {129, &R::colourReasonBar},
      {131, &R::colourSysopName},
      {133, &R::colourUserName},
      {135, &R::colourTimeClock},
      {137, &R::colourChatTimer},
      {139, &R::colourClockBackground},
      {141, &R::colourTimerBackground},
      {143, &R::spareWord},
  };
  struct Text60 {
    std::size_t offset;
    PString<60> R::*member;
  };
  const Text60 text60_fields[] = {
      {145, &R::bbsName},           {826, &R::msgAreaName},     {887, &R::logFile},
      {948, &R::emergencyPassword}, {1009, &R::sysopName},      {1070, &R::regularPageTune},
      {1131, &R::vipPageTune},      {1192, &R::screenGrabFile}, {1253, &R::coSysopName1},
      {1314, &R::coSysopName2},     {1375, &R::coSysopName3},   {1436, &R::sysopAlias},
  };
  struct Text70 {
    std::size_t offset;
    PString<70> R::*member;
  };
  const Text70 text70_fields[] = {
      {542, &R::externalDosUtil}, {613, &R::externalEditor}, {684, &R::msgBasePath}, {755, &R::originLine}};
  struct Text100 {
    std::size_t offset;
    PString<100> R::*member;
  };
  const Text100 text100_fields[] = {
      {1497, &R::greetingString},   {1598, &R::pageReasonHeader},   {1699, &R::pageSysopString},
      {1800, &R::userEditorString}, {1901, &R::dropToDosString},    {2002, &R::asciiDumpString},
      {2103, &R::sysopHelpString},  {2204, &R::leaveMessageString}, {2305, &R::notHereString},
      {2406, &R::pageTimeString},   {2507, &R::tomorrowString},
  };
  // Order matters here: the index into this array is added to 2608 to find the flag's byte.
  bool R::*const flags[] = {
      &R::disableBleep,    &R::forceGreeting,   &R::beepRemotely,       &R::suspendTime,
      &R::allowRemoteExit, &R::aliasUsage,      &R::remoteAccessMode,   &R::viewMacros,
      &R::createMacros,    &R::chatInTopWindow, &R::pageExceededHangup, &R::useJamBase,
      &R::useTearline,     &R::useCountdownBar, &R::displayClockTimer,  &R::fakePage,
      &R::allowCtrlGBeep,
  };
  auto name_of = [](std::size_t offset) { return "field at " + std::to_string(offset); };

  // The record and the bytes are filled side by side. What is not set must match as well, so a
  // fresh ConfigRecord has to start with its flags and page hours clear, like the zeros in b.
  ConfigRecord c;
  Bytes b(2625, 0);
  c.headerText = ConfigHeaderText(80);
  PutText(b, 0, PaddedTo80("Velmora v3.80 \355 Configuration File"));
  c.eofMarker = 26;
  b[80] = 26;
  c.leftNameBracket = '<';
  b[81] = '<';
  c.rightNameBracket = '>';
  b[82] = '>';
  // The largest 16-bit value shows that this field is unsigned; a signed read would give -1. That
  // is why it is set here and not through the int16 table.
  c.emergencySecurity = 65535;
  PutInt16(b, 99, 0xFFFF);
  c.dropFileType = 2;
  b[101] = 2;
  c.chatBorder = ChatBorderSet(1);
  PutText(b, 102, "\311\273\310\274\315\272");
  c.messageAttribute = 72;
  b[108] = 72;
  // Day and slot differ so that swapping them would show: day 3, slot 7 is byte 308, while day 7,
  // slot 3 would be 496.
  c.pageHours.Set(3, 7, true);
  b[PageHourOffset(3, 7)] = 1;
  for (const auto& f : int16_fields) {
    // clockX, for one, becomes 91, so byte 91 holds 91 and byte 92 holds 0. The largest offset in
    // this table is 143, well within an int16.
    c.*f.member = static_cast<std::int16_t>(f.offset);
    PutInt16(b, f.offset, static_cast<int>(f.offset));
  }
  for (const auto& f : text60_fields) {
    c.*f.member = name_of(f.offset);
    PutString(b, f.offset, name_of(f.offset));
  }
  for (const auto& f : text70_fields) {
    c.*f.member = name_of(f.offset);
    PutString(b, f.offset, name_of(f.offset));
  }
  for (const auto& f : text100_fields) {
    c.*f.member = name_of(f.offset);
    PutString(b, f.offset, name_of(f.offset));
  }
  EXPECT_EQ(AsBytes(WriteConfigRecord(c)), b);
  EXPECT_EQ(ReadConfigRecord(b), c);

  // The flags one at a time: a flag has no value of its own to tell it by.
  for (std::size_t i = 0; i < std::size(flags); ++i) {
    SCOPED_TRACE(name_of(2608 + i));
    // A fresh copy on each pass leaves exactly one flag set, so two flags with swapped places
    // cannot hide each other.
    ConfigRecord one = c;
    one.*flags[i] = true;
    Bytes expected = b;
    expected[2608 + i] = 1;
    EXPECT_EQ(AsBytes(WriteConfigRecord(one)), expected);
    EXPECT_EQ(ReadConfigRecord(expected), one);
  }
}

TEST(ConfigRecord, DefaultPageHoursAreNoonToTenEveryDay) {
  const ConfigRecord c = DefaultConfigRecord();
  // Seven days of 20 half-hour slots make 140.
  EXPECT_EQ(c.pageHours.CountAllowed(), 140);
  EXPECT_FALSE(c.pageHours.Allowed(1, 24));
  EXPECT_TRUE(c.pageHours.Allowed(1, 25));
  EXPECT_FALSE(c.pageHours.Allowed(1, 45));
  const auto bytes = WriteConfigRecord(c);
  int set = 0;
  // The range covers 7 x 48 = 336 bytes. Summing them counts the allowed slots as long as each is
  // written as 0 or 1, and a stray larger value would upset the total.
  for (std::size_t i = 206; i < 542; ++i) set += bytes[i];
  EXPECT_EQ(set, 140);
  EXPECT_EQ(bytes[PageHourOffset(1, 24)], 0);
  EXPECT_EQ(bytes[PageHourOffset(1, 25)], 1);
  EXPECT_EQ(bytes[PageHourOffset(7, 44)], 1);
  EXPECT_EQ(bytes[PageHourOffset(1, 45)], 0);
}

TEST(ConfigRecord, HeaderFormsAreSpacePadded) {
  const auto utility = ConfigHeaderText(kUtilityHeaderChars);
  // The text is 34 characters long, so 46 spaces bring it to 80.
  EXPECT_EQ(std::string(utility.begin(), utility.end()),
            std::string("Velmora v3.80 \355 Configuration File") + std::string(46, ' '));
  // The argument limits how many characters of the text are kept, not the width of the result: 7
  // characters and 73 spaces still make 80.
  const auto cut = ConfigHeaderText(7);
  EXPECT_EQ(std::string(cut.begin(), cut.end()), "Velmora" + std::string(73, ' '));
}

TEST(ConfigRecord, GarbledBytesReadSafelyAndWriteNormalised) {
  Bytes b = DefaultFixture();
  // The length is cut to 60 on reading. The name then takes in the zero bytes after "Noname BBS",
  // so only its first 10 characters are compared below.
  b[145] = 255;    // bbsName length far beyond its 60 characters
  b[2608] = 7;     // a flag that is neither 0 nor 1
  // The text's 47 characters fill 2407 to 2453, so this byte lies inside the field but past the
  // string's end and must not show up in the value.
  b[2460] = 0xEE;  // a byte beyond pageTimeString's length
  b[PageHourOffset(2, 1)] = 2;
  const ConfigRecord c = ReadConfigRecord(b);
  EXPECT_EQ(c.bbsName.size(), 60u);
  EXPECT_EQ(c.bbsName.str().substr(0, 10), "Noname BBS");
  EXPECT_TRUE(c.disableBleep);
  EXPECT_TRUE(c.pageHours.Allowed(2, 1));
  EXPECT_EQ(c.pageTimeString, "The SysOp Will Next Be Available From @Y To @Z.");

  const auto out = WriteConfigRecord(c);
  // Writing stores the cut length and turns any nonzero flag or page hour into 1, so the odd bytes
  // do not survive a read and a write.
  EXPECT_EQ(out[145], 60);
  EXPECT_EQ(out[2608], 1);
  EXPECT_EQ(out[PageHourOffset(2, 1)], 1);
}

TEST(ConfigRecord, ShortInputReadsAsZeros) {
  Bytes b = DefaultFixture();
  // Keeps pageDuration at 83 but drops bbsName at 145 and allowCtrlGBeep at 2624. Both are set in
  // the full fixture, so their empty and false values come from the missing input.
  b.resize(100);
  const ConfigRecord c = ReadConfigRecord(b);
  EXPECT_EQ(c.pageDuration, 30);
  EXPECT_EQ(c.messageAttribute, 0);
  EXPECT_TRUE(c.bbsName.empty());
  EXPECT_FALSE(c.allowCtrlGBeep);
}

TEST(ConfigRecord, LayoutOfSize) {
  EXPECT_EQ(ConfigLayoutOfSize(2625), ConfigLayout::kCurrent);
  EXPECT_EQ(ConfigLayoutOfSize(1900), ConfigLayout::kVersion360);
  // Only exact sizes are recognised; one byte fewer or more already makes the layout unknown.
  EXPECT_EQ(ConfigLayoutOfSize(2624), ConfigLayout::kUnknown);
  EXPECT_EQ(ConfigLayoutOfSize(2626), ConfigLayout::kUnknown);
  EXPECT_EQ(ConfigLayoutOfSize(0), ConfigLayout::kUnknown);
}

TEST(PageHours, TimeToSlotRule) {
  struct Case {
    const char* start;
    const char* end;
    int first;  // 0 = nothing set
    int last;
  };
  // A time falls into the half hour that holds it, and the end is exclusive. 09:00 to 17:30 starts
  // at slot 19 and stops at 35, the half hour from 17:00; 9:45 counts as 9:30, leaving slot 19
  // alone. An end that is not after the start sets nothing, unreadable digits count as midnight,
  // and an end past 24:00 stops at slot 48.
  const Case cases[] = {
      {"12:00", "22:00", 25, 44}, {"00:00", "00:00", 0, 0},  {"09:00", "17:30", 19, 35},
      {"08:30", "17:00", 18, 34}, {"9:00", "9:45", 19, 19},  {"00:00", "24:00", 1, 48},
      {"23:30", "24:00", 48, 48}, {"22:00", "12:00", 0, 0},  {"", "", 0, 0},
      {"ab:cd", "01:00", 1, 2},   {"00:00", "99:99", 1, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " - " + c.end);
    PageHoursTable table;
    SetPageHoursFromTimes(table, 3, c.start, c.end);
    const int expected_count = c.first == 0 ? 0 : c.last - c.first + 1;
    // The count takes in the whole table, so together with the loop over day 3 it also shows that
    // no other day was touched.
    EXPECT_EQ(table.CountAllowed(), expected_count);
    for (int slot = 1; slot <= 48; ++slot) {
      EXPECT_EQ(table.Allowed(3, slot), c.first != 0 && slot >= c.first && slot <= c.last) << "slot " << slot;
    }
  }
}

TEST(PageHours, OutOfRangeIsIgnored) {
  PageHoursTable table;
  // Each call misses the valid range by one on one side: days 0 and 8, then slots 0 and 49. None
  // of them may spill into a neighbouring day's slots.
  table.Set(0, 1, true);
  table.Set(8, 1, true);
  table.Set(1, 0, true);
  table.Set(1, 49, true);
  SetPageHoursFromTimes(table, 9, "00:00", "24:00");
  EXPECT_EQ(table.CountAllowed(), 0);
  EXPECT_FALSE(table.Allowed(1, 49));
}

TEST(ChatBorder, SetsAndTheirNumbers) {
  for (int set = 1; set <= 4; ++set) EXPECT_EQ(ChatBorderSetNumber(ChatBorderSet(set)), set);
  // Set number 0 falls back to set 2, while a border that matches none of the four sets is
  // reported as number 0.
  EXPECT_EQ(ChatBorderSet(0), ChatBorderSet(2));
  EXPECT_EQ(ChatBorderSetNumber(ChatBorder{'+', '+', '+', '+', '-', '|'}), 0);
}

}  // namespace
}  // namespace vel
