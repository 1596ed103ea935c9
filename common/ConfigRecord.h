#pragma once
// ConfigRecord: the whole configuration, the one 2625-byte record of
// Velmora.Cfg. A file is recognised by its size alone: 2625 bytes is the
// current layout, 1900 bytes the 3.60 layout (see converter/), anything else
// is refused by every program.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/PString.h"
#include "common/RecordLayout.h"
#include "platform/Files.h"

namespace vel {

inline constexpr std::size_t kConfigRecordSize = 2625;
inline constexpr std::size_t kConfigRecord360Size = 1900;
inline constexpr std::string_view kConfigFileName = "Velmora.Cfg";

enum class ConfigLayout { kCurrent, kVersion360, kUnknown };
ConfigLayout ConfigLayoutOfSize(std::uint64_t size_bytes);

// Page permission per weekday and half hour: day 1 = Sunday .. 7 = Saturday;
// slot s (1..48) is the half hour starting (s - 1) * 30 minutes after
// midnight. Days or slots out of range read as "not allowed" and are never
// written.
class PageHoursTable {
 public:
  static constexpr int kDays = 7;
  static constexpr int kSlotsPerDay = 48;

  bool Allowed(int day, int slot) const;
  void Set(int day, int slot, bool allowed);
  void Clear() { flags_ = {}; }
  int CountAllowed() const;

  // Stored row after row, one flag byte per slot.
  using Flags = std::array<std::array<bool, kSlotsPerDay>, kDays>;
  const Flags& flags() const { return flags_; }
  Flags& flags() { return flags_; }
  bool operator==(const PageHoursTable&) const = default;

 private:
  Flags flags_{};
};

// The slot (1..48, or beyond for hours past 23) that a time "HH:MM" falls in.
// A text shorter than five characters gets a "0" in front first ("9:00" is
// 09:00); characters that are not a number count as 0.
int SlotOfTime(std::string_view hh_mm);

// Sets the slots of `day` from the start time up to, not including, the end
// time: 12:00 to 22:00 sets slots 25 to 44. An end before or at the start sets
// nothing; slots past 48 are dropped. Other slots are left as they are.
void SetPageHoursFromTimes(PageHoursTable& table, int day, std::string_view start_hh_mm,
                           std::string_view end_hh_mm);

using ChatBorder =
    std::array<char, 6>;  // top-left, top-right, bottom-left, bottom-right, horizontal, vertical

// The four border sets the utility offers, set 1 first.
inline constexpr std::array<ChatBorder, 4> kChatBorderSets{{
    {'\311', '\273', '\310', '\274', '\315', '\272'},  // double lines
    {'\325', '\270', '\324', '\276', '\315', '\263'},  // double horizontal, single vertical
    {'\326', '\267', '\323', '\275', '\304', '\272'},  // single horizontal, double vertical
    {'\332', '\277', '\300', '\331', '\304', '\263'},  // single lines
}};
inline constexpr int kDefaultChatBorderSet = 2;
// Set 1..4 (others give set 2, the default).
const ChatBorder& ChatBorderSet(int set);
// 1..4, or 0 when the characters match none of the sets.
int ChatBorderSetNumber(const ChatBorder& border);

struct ConfigRecord {
  std::array<char, 80> headerText{};
  std::uint8_t eofMarker = 0;
  char leftNameBracket = 0;
  char rightNameBracket = 0;
  std::int16_t pageDuration = 0;  // seconds
  std::int16_t boardNumber = 0;
  std::int16_t maxPages = 0;
  std::int16_t pageReasonLength = 0;
  std::int16_t clockX = 0;
  std::int16_t clockY = 0;
  std::int16_t timerX = 0;
  std::int16_t timerY = 0;
  std::uint16_t emergencySecurity = 0;
  std::uint8_t dropFileType = 0;  // 1 = DORINFO1.DEF, 2 = DOOR.SYS
  ChatBorder chatBorder{};
  std::uint8_t messageAttribute = 0;  // 72 Private, 64 Public, 0 Private/Public

  // The colour table, entries 1 to 18.
  std::int16_t colourSysPunctuation = 0;
  std::int16_t colourSysNumbers = 0;
  std::int16_t colourSysUpperCase = 0;
  std::int16_t colourSysLowerCase = 0;
  std::int16_t colourSysHighBit = 0;
  std::int16_t colourUsrPunctuation = 0;
  std::int16_t colourUsrNumbers = 0;
  std::int16_t colourUsrUpperCase = 0;
  std::int16_t colourUsrLowerCase = 0;
  std::int16_t colourUsrHighBit = 0;
  std::int16_t colourReasonBar = 0;
  std::int16_t colourSysopName = 0;
  std::int16_t colourUserName = 0;
  std::int16_t colourTimeClock = 0;
  std::int16_t colourChatTimer = 0;
  std::int16_t colourClockBackground = 0;
  std::int16_t colourTimerBackground = 0;
  std::int16_t spareWord = 0;

  PString<60> bbsName;
  PageHoursTable pageHours;
  PString<70> externalDosUtil;
  PString<70> externalEditor;
  PString<70> msgBasePath;
  PString<70> originLine;
  PString<60> msgAreaName;
  PString<60> logFile;
  PString<60> emergencyPassword;
  PString<60> sysopName;
  PString<60> regularPageTune;
  PString<60> vipPageTune;
  PString<60> screenGrabFile;
  PString<60> coSysopName1;
  PString<60> coSysopName2;
  PString<60> coSysopName3;
  PString<60> sysopAlias;
  PString<100> greetingString;
  PString<100> pageReasonHeader;
  PString<100> pageSysopString;
  PString<100> userEditorString;
  PString<100> dropToDosString;
  PString<100> asciiDumpString;
  PString<100> sysopHelpString;
  PString<100> leaveMessageString;
  PString<100> notHereString;
  PString<100> pageTimeString;
  PString<100> tomorrowString;

  bool disableBleep = false;
  bool forceGreeting = false;
  bool beepRemotely = false;
  bool suspendTime = false;
  bool allowRemoteExit = false;
  bool aliasUsage = false;
  bool remoteAccessMode = false;
  bool viewMacros = false;
  bool createMacros = false;
  bool chatInTopWindow = false;
  bool pageExceededHangup = false;
  bool useJamBase = false;
  bool useTearline = false;
  bool useCountdownBar = false;
  bool displayClockTimer = false;
  bool fakePage = false;
  bool allowCtrlGBeep = false;

  bool operator==(const ConfigRecord&) const = default;
};

// Colour table entries 1..18 in order; entry k is stored at offset 107 + 2k.
inline constexpr std::array<std::int16_t ConfigRecord::*, 18> kColourEntries{
    &ConfigRecord::colourSysPunctuation,  &ConfigRecord::colourSysNumbers,
    &ConfigRecord::colourSysUpperCase,    &ConfigRecord::colourSysLowerCase,
    &ConfigRecord::colourSysHighBit,      &ConfigRecord::colourUsrPunctuation,
    &ConfigRecord::colourUsrNumbers,      &ConfigRecord::colourUsrUpperCase,
    &ConfigRecord::colourUsrLowerCase,    &ConfigRecord::colourUsrHighBit,
    &ConfigRecord::colourReasonBar,       &ConfigRecord::colourSysopName,
    &ConfigRecord::colourUserName,        &ConfigRecord::colourTimeClock,
    &ConfigRecord::colourChatTimer,       &ConfigRecord::colourClockBackground,
    &ConfigRecord::colourTimerBackground, &ConfigRecord::spareWord,
};

}  // namespace vel

namespace vel::record {

template <>
struct FieldCodec<PageHoursTable> {
  using Rows = FieldCodec<PageHoursTable::Flags>;
  static constexpr std::size_t kSize = Rows::kSize;
  static void Decode(std::span<const std::uint8_t> in, PageHoursTable& value) {
    Rows::Decode(in, value.flags());
  }
  static void Encode(std::span<std::uint8_t> out, const PageHoursTable& value) {
    Rows::Encode(out, value.flags());
  }
};

}  // namespace vel::record

namespace vel {

// The file layout of ConfigRecord, offset and field in file order.
struct ConfigRecordLayout {
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    using R = ConfigRecord;
    visit(0, &R::headerText);
    visit(80, &R::eofMarker);
    visit(81, &R::leftNameBracket);
    visit(82, &R::rightNameBracket);
    visit(83, &R::pageDuration);
    visit(85, &R::boardNumber);
    visit(87, &R::maxPages);
    visit(89, &R::pageReasonLength);
    visit(91, &R::clockX);
    visit(93, &R::clockY);
    visit(95, &R::timerX);
    visit(97, &R::timerY);
    visit(99, &R::emergencySecurity);
    visit(101, &R::dropFileType);
    visit(102, &R::chatBorder);
    visit(108, &R::messageAttribute);
    for (std::size_t k = 1; k <= kColourEntries.size(); ++k) visit(107 + 2 * k, kColourEntries[k - 1]);
    visit(145, &R::bbsName);
    visit(206, &R::pageHours);
    visit(542, &R::externalDosUtil);
    visit(613, &R::externalEditor);
    visit(684, &R::msgBasePath);
    visit(755, &R::originLine);
    visit(826, &R::msgAreaName);
    visit(887, &R::logFile);
    visit(948, &R::emergencyPassword);
    visit(1009, &R::sysopName);
    visit(1070, &R::regularPageTune);
    visit(1131, &R::vipPageTune);
    visit(1192, &R::screenGrabFile);
    visit(1253, &R::coSysopName1);
    visit(1314, &R::coSysopName2);
    visit(1375, &R::coSysopName3);
    visit(1436, &R::sysopAlias);
    visit(1497, &R::greetingString);
    visit(1598, &R::pageReasonHeader);
    visit(1699, &R::pageSysopString);
    visit(1800, &R::userEditorString);
    visit(1901, &R::dropToDosString);
    visit(2002, &R::asciiDumpString);
    visit(2103, &R::sysopHelpString);
    visit(2204, &R::leaveMessageString);
    visit(2305, &R::notHereString);
    visit(2406, &R::pageTimeString);
    visit(2507, &R::tomorrowString);
    visit(2608, &R::disableBleep);
    visit(2609, &R::forceGreeting);
    visit(2610, &R::beepRemotely);
    visit(2611, &R::suspendTime);
    visit(2612, &R::allowRemoteExit);
    visit(2613, &R::aliasUsage);
    visit(2614, &R::remoteAccessMode);
    visit(2615, &R::viewMacros);
    visit(2616, &R::createMacros);
    visit(2617, &R::chatInTopWindow);
    visit(2618, &R::pageExceededHangup);
    visit(2619, &R::useJamBase);
    visit(2620, &R::useTearline);
    visit(2621, &R::useCountdownBar);
    visit(2622, &R::displayClockTimer);
    visit(2623, &R::fakePage);
    visit(2624, &R::allowCtrlGBeep);
  }
};
static_assert(record::TilesExactly<ConfigRecordLayout, kConfigRecordSize>());

// A short input reads as if padded with zero bytes; bytes past 2625 are ignored.
ConfigRecord ReadConfigRecord(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, kConfigRecordSize> WriteConfigRecord(const ConfigRecord& record);

// "Velmora v3.80 \355 Configuration File" cut to max_chars characters and
// padded with spaces to 80. The utility keeps 40 characters, the converter
// the whole text.
inline constexpr std::size_t kUtilityHeaderChars = 40;
std::array<char, 80> ConfigHeaderText(std::size_t max_chars);

// The two texts the 3.60 layout lacks get these values from the converter too.
inline constexpr std::string_view kDefaultPageTimeString = "The SysOp Will Next Be Available From @Y To @Z.";
inline constexpr std::string_view kDefaultTomorrowString =
    "The SysOp Will Not Be Available For Chat Until Tomorrow.";

// A new configuration: every default, header in the utility's form, byte 80 = 26.
ConfigRecord DefaultConfigRecord();

// Record 0 of an open Velmora.Cfg; the caller has checked the size. A file
// shorter than a record is a run-time disk read error.
ConfigRecord ReadConfigRecordFrom(platform::File& file);
// Rewrites record 0 in place.
void WriteConfigRecordTo(platform::File& file, const ConfigRecord& record);

}  // namespace vel
