/*
 * Turns the configuration record into its fixed-size bytes and back, in memory or at the start of
 * a file, and builds the default record. The file functions go through ReadConfigRecord and
 * WriteConfigRecord, so both routes share one layout. Page hours are addressed by day and
 * half-hour slot, and SlotOfTime turns a clock time into such a slot. DefaultConfigRecord relies
 * on these helpers for its header, chat border and page hours.
 */
#include "common/ConfigRecord.h"

#include <string>

#include "common/ProductInfo.h"
#include "common/RecordFile.h"

namespace vel {

// Only an exact size is recognised; one byte more or less gives kUnknown.
ConfigLayout ConfigLayoutOfSize(std::uint64_t size_bytes) {
  if (size_bytes == kConfigRecordSize) return ConfigLayout::kCurrent;
  if (size_bytes == kConfigRecord360Size) return ConfigLayout::kVersion360;
  return ConfigLayout::kUnknown;
}

namespace {

// Days and slots count from 1 while flags_ counts from 0, so this check must come before the
// subtraction in Allowed and Set.
bool InTable(int day, int slot) {
  return day >= 1 && day <= PageHoursTable::kDays && slot >= 1 && slot <= PageHoursTable::kSlotsPerDay;
}

// The number in a part of the time text, as Pascal's Val reads it: leading
// blanks are skipped, anything else that is not a digit makes the value 0.
int NumberIn(std::string_view digits) {
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  if (digits.empty()) return 0;
  int value = 0;
  for (char c : digits) {
    // One bad character discards the whole number: "1x" and "1 " both give 0, not 1.
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string_view Part(std::string_view text, std::size_t from, std::size_t count) {
  // substr throws when it starts beyond the end, so a short text yields an empty part here, which
  // NumberIn reads as 0.
  if (from >= text.size()) return {};
  return text.substr(from, count);
}

}  // namespace

bool PageHoursTable::Allowed(int day, int slot) const {
  return InTable(day, slot) && flags_[day - 1][slot - 1];
}

// A day or slot outside the table is ignored without notice.
void PageHoursTable::Set(int day, int slot, bool allowed) {
  if (InTable(day, slot)) flags_[day - 1][slot - 1] = allowed;
}

int PageHoursTable::CountAllowed() const {
  int count = 0;
  for (const auto& day : flags_) {
    for (bool allowed : day) count += allowed ? 1 : 0;
  }
  return count;
}

// Half hours are numbered from 1: "00:00" gives 1, "09:30" gives 9 * 2 + 1 + 1 = 20. The hour is
// not limited, so the result can lie past the end of the table, and minutes of 60 or more count as
// the first half hour.
int SlotOfTime(std::string_view hh_mm) {
  std::string text(hh_mm);
  // "9:30" becomes "09:30", which puts the minutes at offset 3. The character at offset 2 is never
  // looked at.
  if (text.size() < 5) text.insert(text.begin(), '0');
  const int hour = NumberIn(Part(text, 0, 2));
  const int minute = NumberIn(Part(text, 3, 2));
  return hour * 2 + 1 + (minute >= 30 && minute <= 59 ? 1 : 0);
}

// The end time is exclusive: 12:00 to 22:00 gives slots 25 to 44, twenty half hours. Slots are
// only switched on, so earlier ones stay allowed, and an end at or before the start adds nothing.
void SetPageHoursFromTimes(PageHoursTable& table, int day, std::string_view start_hh_mm,
                           std::string_view end_hh_mm) {
  const int first = SlotOfTime(start_hh_mm);
  const int last = SlotOfTime(end_hh_mm) - 1;
  for (int slot = first; slot <= last && slot <= PageHoursTable::kSlotsPerDay; ++slot)
    table.Set(day, slot, true);
}

const ChatBorder& ChatBorderSet(int set) {
  // A number outside the table falls back to the default set, so the index below stays in range.
  if (set < 1 || set > static_cast<int>(kChatBorderSets.size())) set = kDefaultChatBorderSet;
  return kChatBorderSets[static_cast<std::size_t>(set - 1)];
}

// Gives 0 for a border that matches no set; ChatBorderSet would turn that 0 into the default set.
int ChatBorderSetNumber(const ChatBorder& border) {
  for (std::size_t i = 0; i < kChatBorderSets.size(); ++i) {
    if (kChatBorderSets[i] == border) return static_cast<int>(i) + 1;
  }
  return 0;
}

ConfigRecord ReadConfigRecord(std::span<const std::uint8_t> bytes) {
  // The decoder takes a span of fixed extent, so the input is first brought to kConfigRecordSize.
  const auto padded = record::PadToSize<kConfigRecordSize>(bytes);
  ConfigRecord config;
  record::DecodeRecord<ConfigRecordLayout>(std::span<const std::uint8_t, kConfigRecordSize>(padded), config);
  return config;
}

std::array<std::uint8_t, kConfigRecordSize> WriteConfigRecord(const ConfigRecord& record) {
  return record::EncodeRecord<ConfigRecordLayout, ConfigRecord, kConfigRecordSize>(record);
}

// The text is cut to max_chars before it is padded to 80; a limit beyond its length keeps it
// whole. The octal escape is a single byte and counts as one character.
std::array<char, 80> ConfigHeaderText(std::size_t max_chars) {
  const std::string text =
      std::string(kProgramName) + " v" + std::string(kVersion) + " \355 Configuration File";
  return record::PaddedText<80>(std::string_view(text).substr(0, max_chars));
}

ConfigRecord DefaultConfigRecord() {
  ConfigRecord c;
  c.headerText = ConfigHeaderText(kUtilityHeaderChars);
  c.eofMarker = 26;
  c.leftNameBracket = '[';
  c.rightNameBracket = ']';
  c.pageDuration = 30;
  c.boardNumber = 0;
  c.maxPages = 5;
  c.pageReasonLength = 3;
  c.clockX = 2;
  c.clockY = 13;
  c.timerX = 74;
  c.timerY = 13;
  c.emergencySecurity = 0;
  // With remoteAccessMode false below, this is the "dorinfo1" entry of kBbsTypes.
  c.dropFileType = 1;
  c.chatBorder = ChatBorderSet(kDefaultChatBorderSet);
  c.messageAttribute = 0;

  // The SysOp and user colours start out alike, class by class.
  c.colourSysPunctuation = 9;
  c.colourSysNumbers = 11;
  c.colourSysUpperCase = 7;
  c.colourSysLowerCase = 15;
  c.colourSysHighBit = 1;
  c.colourUsrPunctuation = 9;
  c.colourUsrNumbers = 11;
  c.colourUsrUpperCase = 7;
  c.colourUsrLowerCase = 15;
  c.colourUsrHighBit = 1;
  c.colourReasonBar = 1;
  c.colourSysopName = 11;
  c.colourUserName = 11;
  c.colourTimeClock = 9;
  c.colourChatTimer = 9;
  c.colourClockBackground = 1;
  c.colourTimerBackground = 1;
  c.spareWord = 0;

  c.bbsName = "Noname BBS";
  // The table must be emptied first, since SetPageHoursFromTimes only adds slots.
  c.pageHours.Clear();
  for (int day = 1; day <= PageHoursTable::kDays; ++day)
    SetPageHoursFromTimes(c.pageHours, day, "12:00", "22:00");
  c.externalDosUtil = "";
  c.externalEditor = "";
  c.msgBasePath = "";
  c.originLine = "\372\376 Default Origin Line \376\372";
  c.msgAreaName = "Comments To SysOp";
  c.logFile = "VELMORA.LOG";
  c.emergencyPassword = "";
  c.sysopName = "System Operator";
  c.regularPageTune = "PAGE.VEL";
  c.vipPageTune = "VIP.VEL";
  c.screenGrabFile = "VelDump.Txt";
  c.coSysopName1 = "";
  c.coSysopName2 = "";
  c.coSysopName3 = "";
  c.sysopAlias = "";
  c.greetingString = "Hey @F, What's up?";
  c.pageReasonHeader = "Why Would You Like To Chat With The SysOp??";
  c.pageSysopString = "Paging The SysOp, Please Be Patient";
  c.userEditorString = "Editing User Statistics, Please Wait..";
  c.dropToDosString = "SysOp Has Dropped To DOS, One Moment..";
  c.asciiDumpString = "Preparing To View Textfile, One Moment..";
  c.sysopHelpString = "Viewing SysOp Help Keys, One Moment..";
  c.leaveMessageString = "Would You Like To Leave The SysOp A Message?";
  c.notHereString = "The SysOp Isn't Available For A Chat Right Now.";
  c.pageTimeString = kDefaultPageTimeString;
  c.tomorrowString = kDefaultTomorrowString;

  c.disableBleep = false;
  c.forceGreeting = false;
  c.beepRemotely = true;
  c.suspendTime = true;
  c.allowRemoteExit = false;
  c.aliasUsage = false;
  c.remoteAccessMode = false;
  c.viewMacros = true;
  c.createMacros = false;
  c.chatInTopWindow = true;
  c.pageExceededHangup = false;
  c.useJamBase = false;
  c.useTearline = true;
  c.useCountdownBar = true;
  c.displayClockTimer = true;
  c.fakePage = false;
  c.allowCtrlGBeep = true;
  return c;
}

ConfigRecord ReadConfigRecordFrom(platform::File& file) {
  const auto bytes = record::ReadFileRecord<kConfigRecordSize>(file, 0);
  return ReadConfigRecord(bytes);
}

void WriteConfigRecordTo(platform::File& file, const ConfigRecord& record) {
  record::WriteFileRecord(file, 0, WriteConfigRecord(record));
}

}  // namespace vel
