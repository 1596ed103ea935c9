/*
 * Builds the 1900 bytes of an old configuration in memory, together with the values its conversion
 * is compared with. MovedStrings and kOldFlags serve both as input to Old360Fixture and as
 * expectation, so the two cannot drift apart. TextAt reads a string field back out of such bytes,
 * and WithTitle puts the title in front of whatever else a run is expected to print.
 */
#include "converter/Config360Fixture.h"

namespace vel::converter::testing {

using namespace vel::testing;

namespace {

// Seventy characters and the closing null make 71. The text fills its old field, 1245 to 1315 with
// the length byte, to the last place.
constexpr char kGreeting70[] = "Hello @F, this greeting of the old version is exactly seventy chars...";
static_assert(sizeof(kGreeting70) == 71);

}  // namespace

// One distinct text per moved string field, at its 3.60 and current offsets.
const std::vector<MovedString>& MovedStrings() {
  // The fields up to the greeting move by 252, because 7 * 48 slot bytes replace 84 bytes of
  // times. From the greeting on each field also grows from 71 to 101 bytes, so the shift rises by
  // 30 per field: 1316 to 1598, then 1387 to 1699.
  static const std::vector<MovedString> strings = {
      {290, 542, "C:\\UTIL\\SHELL.EXE"},
      {361, 613, "C:\\RA\\QEDIT.EXE"},
      {432, 684, "C:\\RA\\MSGBASE\\"},
      {503, 755, "Old Origin"},
      {574, 826, "Talk To The SysOp"},
      {635, 887, "C:\\RA\\RA.LOG"},
      {696, 948, "SECRET"},
      {757, 1009, "Jane Operator"},
      {818, 1070, "OLDPAGE.VEL"},
      {879, 1131, "OLDVIP.VEL"},
      {940, 1192, "GRAB.TXT"},
      {1001, 1253, "Co One"},
      {1062, 1314, "Co Two"},
      {1123, 1375, "Co Three"},
      {1184, 1436, "The Boss"},
      {1245, 1497, kGreeting70},
      {1316, 1598, "Why chat?"},
      {1387, 1699, "Paging.."},
      {1458, 1800, "Editing.."},
      {1529, 1901, "In DOS.."},
      {1600, 2002, "Viewing.."},
      {1671, 2103, "Help.."},
      {1742, 2204, "Leave a message?"},
      {1813, 2305, "Not here."},
  };
  return strings;
}

// Page times for Sunday to Saturday.
extern const char* const kStarts[7];
extern const char* const kEnds[7];
const char* const kStarts[7] = {"09:00", "00:00", "8:30", "12:00", "22:00", "00:00", "23:30"};
const char* const kEnds[7] = {"17:30", "00:00", "17:00", "22:00", "12:00", "24:00", "24:00"};
extern const SlotRange kExpectedSlots[7];
// Slots are half hours counted from 1, and the end time itself is outside: 09:00 gives 9 * 2 + 1 =
// 19, while 17:30 would be 36, so 35 is the last. An end at or before the start leaves the day
// closed.
const SlotRange kExpectedSlots[7] = {{19, 35}, {0, 0}, {18, 34}, {25, 44}, {0, 0}, {1, 48}, {48, 48}};

// The 16 flags at 1884..1899; remoteAccessMode (1890) set.
extern const int kOldFlags[16];
const int kOldFlags[16] = {1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0};

// A 3.60 Velmora.Cfg, byte by byte from its file layout.
Bytes Old360Fixture() {
  Bytes b(1900, 0);
  PutText(b, 0, PaddedTo80("Velmora v3.60 Configuration File"));
  b[80] = 26;
  b[81] = '<';
  b[82] = '>';
  PutInt16(b, 83, 45);
  PutInt16(b, 85, 7);
  PutInt16(b, 87, 9);
  PutInt16(b, 89, 4);
  PutInt16(b, 91, 3);
  PutInt16(b, 93, 14);
  PutInt16(b, 95, 70);
  PutInt16(b, 97, 12);
  PutInt16(b, 99, 50000);
  b[101] = 2;
  PutText(b, 102, "\332\277\300\331\304\263");
  b[108] = 72;
  // The last value, 0x1234, needs both of its bytes, so a conversion that dropped or swapped one
  // would show.
  for (int k = 1; k <= 18; ++k) PutInt16(b, 107 + 2 * k, k == 18 ? 0x1234 : k % 15 + 1);
  PutString(b, 145, "Old BBS");
  for (int day = 0; day < 7; ++day) {
    PutString(b, 206 + 6 * day, kStarts[day]);
    PutString(b, 248 + 6 * day, kEnds[day]);
  }
  for (const MovedString& s : MovedStrings()) PutString(b, s.old_offset, s.text);
  for (int i = 0; i < 16; ++i) b[1884 + i] = static_cast<std::uint8_t>(kOldFlags[i]);
  return b;
}

std::string TextAt(const Bytes& b, std::size_t offset) {
  // The length byte is not checked against the end of b, so the offset must be that of a string
  // field.
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(offset) + 1,
                     b.begin() + static_cast<std::ptrdiff_t>(offset) + 1 + b[offset]);
}

namespace {

const std::vector<std::string> kTitle = {"", "Velmora v3.60 To v3.80 Configuration Converter", ""};

}  // namespace

std::vector<std::string> WithTitle(std::vector<std::string> lines) {
  lines.insert(lines.begin(), kTitle.begin(), kTitle.end());
  return lines;
}

const std::vector<std::string>& ConversionLines() {
  static const std::vector<std::string> lines = WithTitle({
      "Beginning Conversion .. ",
      "Opening Velmora.Cfg (v3.60) ..",
      "Internal Data Converted ..",
      "Creating Velmora.Cfg (v3.80) ..",
      "Writing Velmora.Cfg (v3.80) ..",
      "Velmora.Cfg (v3.80) Successfully Created ..",
      "Process Complete - Thank you for choosing Velmora!",
      "",
      "Be sure to look over the configuration to be sure everything has been",
      "correctly converted. Also,  you may wish to run Velmora in a local test",
      "mode.",
      "",
  });
  return lines;
}

}  // namespace vel::converter::testing
