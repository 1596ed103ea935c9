/*
 * Decodes the bytes of a 3.60 configuration and carries its settings over to a current record, in
 * memory only. ConfigRecord360Layout gives the reader each field's offset; the conversion then
 * copies field by field and translates the parts whose form has changed.
 */
#include "converter/ConfigRecord360.h"

#include <cstdint>

namespace vel::converter {

ConfigRecord360 ReadConfigRecord360(std::span<const std::uint8_t> bytes) {
  // The decoder takes a span of exactly the full size. With 1001 bytes of input, for example, the
  // fields from coSysopName1 on decode as empty texts and false switches.
  const auto padded = record::PadToSize<kConfigRecord360Size>(bytes);
  ConfigRecord360 r;
  record::DecodeRecord<ConfigRecord360Layout>(std::span<const std::uint8_t, kConfigRecord360Size>(padded), r);
  return r;
}

ConfigRecord ConvertConfigRecord360(const ConfigRecord360& old) {
  // A field not assigned below keeps the default of ConfigRecord, so one added there needs a line
  // here if 3.60 has a value for it.
  ConfigRecord n;
  n.headerText = ConfigHeaderText(SIZE_MAX);
  n.eofMarker = old.eofMarker;
  n.leftNameBracket = old.leftNameBracket;
  n.rightNameBracket = old.rightNameBracket;
  n.pageDuration = old.pageDuration;
  n.boardNumber = old.boardNumber;
  n.maxPages = old.maxPages;
  n.pageReasonLength = old.pageReasonLength;
  n.clockX = old.clockX;
  n.clockY = old.clockY;
  n.timerX = old.timerX;
  n.timerY = old.timerY;
  n.emergencySecurity = old.emergencySecurity;
  n.dropFileType = old.dropFileType;
  n.chatBorder = old.chatBorder;
  n.messageAttribute = old.messageAttribute;
  // Colours are matched by position alone: the order of kColourEntries must be that of the old
  // table, and it may hold at most the table's 18 entries.
  for (std::size_t k = 0; k < kColourEntries.size(); ++k) n.*kColourEntries[k] = old.colourTable[k];
  n.bbsName = old.bbsName;

  n.pageHours.Clear();
  // Days count from 1 (Sunday) and the arrays from 0, so day 7 takes its times from index 6.
  for (int day = 1; day <= PageHoursTable::kDays; ++day) {
    const auto i = static_cast<std::size_t>(day - 1);
    SetPageHoursFromTimes(n.pageHours, day, old.pageStartTimes[i], old.pageEndTimes[i]);
  }

  // From the page times on the two layouts no longer share offsets, so these fields are copied by
  // name; a block copy of the bytes would put them in the wrong places.
  n.externalDosUtil = old.externalDosUtil;
  n.externalEditor = old.externalEditor;
  n.msgBasePath = old.msgBasePath;
  n.originLine = old.originLine;
  n.msgAreaName = old.msgAreaName;
  n.logFile = old.logFile;
  n.emergencyPassword = old.emergencyPassword;
  n.sysopName = old.sysopName;
  n.regularPageTune = old.regularPageTune;
  n.vipPageTune = old.vipPageTune;
  n.screenGrabFile = old.screenGrabFile;
  n.coSysopName1 = old.coSysopName1;
  n.coSysopName2 = old.coSysopName2;
  n.coSysopName3 = old.coSysopName3;
  n.sysopAlias = old.sysopAlias;
  n.greetingString = old.greetingString;
  n.pageReasonHeader = old.pageReasonHeader;
  n.pageSysopString = old.pageSysopString;
  n.userEditorString = old.userEditorString;
  n.dropToDosString = old.dropToDosString;
  n.asciiDumpString = old.asciiDumpString;
  n.sysopHelpString = old.sysopHelpString;
  n.leaveMessageString = old.leaveMessageString;
  n.notHereString = old.notHereString;
  // No old field can supply these two texts, so they start with the default wording.
  n.pageTimeString = kDefaultPageTimeString;
  n.tomorrowString = kDefaultTomorrowString;

  n.disableBleep = old.disableBleep;
  n.forceGreeting = old.forceGreeting;
  n.beepRemotely = old.beepRemotely;
  n.suspendTime = old.suspendTime;
  n.allowRemoteExit = old.allowRemoteExit;
  n.aliasUsage = old.aliasUsage;
  n.remoteAccessMode = old.remoteAccessMode;
  n.viewMacros = old.viewMacros;
  n.createMacros = old.createMacros;
  n.chatInTopWindow = old.chatInTopWindow;
  n.pageExceededHangup = old.pageExceededHangup;
  n.useJamBase = old.useJamBase;
  n.useTearline = old.useTearline;
  n.useCountdownBar = old.useCountdownBar;
  n.displayClockTimer = old.displayClockTimer;
  n.fakePage = old.fakePage;
  n.allowCtrlGBeep = false;
  return n;
}

}  // namespace vel::converter
