#pragma once
// ConfigRecord360: Velmora.Cfg as version 3.60 wrote it, 1900 bytes. It
// equals the current layout up to offset 205; then come the page times as
// text instead of the page-hours table, shorter configured texts, no
// "PageTime" and "Tomorrow" texts and no CTRL-G beep flag.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/ConfigRecord.h"
#include "common/PString.h"
#include "common/RecordLayout.h"

namespace vel::converter {

struct ConfigRecord360 {
  std::array<char, 80> headerText{};
  std::uint8_t eofMarker = 0;
  char leftNameBracket = 0;
  char rightNameBracket = 0;
  std::int16_t pageDuration = 0;
  std::int16_t boardNumber = 0;
  std::int16_t maxPages = 0;
  std::int16_t pageReasonLength = 0;
  std::int16_t clockX = 0;
  std::int16_t clockY = 0;
  std::int16_t timerX = 0;
  std::int16_t timerY = 0;
  std::uint16_t emergencySecurity = 0;
  std::uint8_t dropFileType = 0;
  ChatBorder chatBorder{};
  std::uint8_t messageAttribute = 0;
  std::array<std::int16_t, 18> colourTable{};  // entries 1..17 and the spare word
  PString<60> bbsName;
  std::array<PString<5>, 7> pageStartTimes;  // "HH:MM", day 1 = Sunday
  std::array<PString<5>, 7> pageEndTimes;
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
  PString<70> greetingString;
  PString<70> pageReasonHeader;
  PString<70> pageSysopString;
  PString<70> userEditorString;
  PString<70> dropToDosString;
  PString<70> asciiDumpString;
  PString<70> sysopHelpString;
  PString<70> leaveMessageString;
  PString<70> notHereString;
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
};

struct ConfigRecord360Layout {
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    using R = ConfigRecord360;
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
    visit(109, &R::colourTable);
    visit(145, &R::bbsName);
    visit(206, &R::pageStartTimes);
    visit(248, &R::pageEndTimes);
    visit(290, &R::externalDosUtil);
    visit(361, &R::externalEditor);
    visit(432, &R::msgBasePath);
    visit(503, &R::originLine);
    visit(574, &R::msgAreaName);
    visit(635, &R::logFile);
    visit(696, &R::emergencyPassword);
    visit(757, &R::sysopName);
    visit(818, &R::regularPageTune);
    visit(879, &R::vipPageTune);
    visit(940, &R::screenGrabFile);
    visit(1001, &R::coSysopName1);
    visit(1062, &R::coSysopName2);
    visit(1123, &R::coSysopName3);
    visit(1184, &R::sysopAlias);
    visit(1245, &R::greetingString);
    visit(1316, &R::pageReasonHeader);
    visit(1387, &R::pageSysopString);
    visit(1458, &R::userEditorString);
    visit(1529, &R::dropToDosString);
    visit(1600, &R::asciiDumpString);
    visit(1671, &R::sysopHelpString);
    visit(1742, &R::leaveMessageString);
    visit(1813, &R::notHereString);
    visit(1884, &R::disableBleep);
    visit(1885, &R::forceGreeting);
    visit(1886, &R::beepRemotely);
    visit(1887, &R::suspendTime);
    visit(1888, &R::allowRemoteExit);
    visit(1889, &R::aliasUsage);
    visit(1890, &R::remoteAccessMode);
    visit(1891, &R::viewMacros);
    visit(1892, &R::createMacros);
    visit(1893, &R::chatInTopWindow);
    visit(1894, &R::pageExceededHangup);
    visit(1895, &R::useJamBase);
    visit(1896, &R::useTearline);
    visit(1897, &R::useCountdownBar);
    visit(1898, &R::displayClockTimer);
    visit(1899, &R::fakePage);
  }
};
static_assert(record::TilesExactly<ConfigRecord360Layout, kConfigRecord360Size>());

// A short input reads as if padded with zero bytes.
ConfigRecord360 ReadConfigRecord360(std::span<const std::uint8_t> bytes);

// The current record made from a 3.60 one: every old field in its new place,
// the page times turned into the page-hours table, the header built anew
// (uncut), byte 80 kept from the old file, and the fields 3.60 lacked with
// their given values (CTRL-G beep off).
ConfigRecord ConvertConfigRecord360(const ConfigRecord360& old);

}  // namespace vel::converter
