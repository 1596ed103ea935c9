#include "common/ConsoleHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/ConfigRecord.h"
#include "common/RunTimeErrorReport.h"
#include "platform/testing/TestHost.h"

namespace vel {
namespace {

using platform::testing::TestHost;

// The low four bits of a cell's attribute are its foreground colour; the high bits hold the
// background. Columns count from 1.
std::vector<int> Foregrounds(const platform::Screen& screen, int y, int from, int count) {
  std::vector<int> colours;
  for (int x = from; x < from + count; ++x) colours.push_back(screen.At(x, y).attr & 0x0F);
  return colours;
}

TEST(CharClass, Boundaries) {
  struct Case {
    int code;
    CharClass expected;
  };
  const Case cases[] = {
      {32, CharClass::kNone},        {33, CharClass::kPunctuation},  {47, CharClass::kPunctuation},
      {48, CharClass::kDigit},       {57, CharClass::kDigit},        {58, CharClass::kPunctuation},
      {64, CharClass::kPunctuation}, {65, CharClass::kUpperCase},    {90, CharClass::kUpperCase},
      {91, CharClass::kPunctuation}, {96, CharClass::kPunctuation},  {97, CharClass::kLowerCase},
      {122, CharClass::kLowerCase},  {123, CharClass::kPunctuation}, {126, CharClass::kPunctuation},
      {127, CharClass::kNone},       {128, CharClass::kHighBit},     {254, CharClass::kHighBit},
      {255, CharClass::kNone},       {0, CharClass::kNone},          {13, CharClass::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CharClassOf(static_cast<std::uint8_t>(c.code)), c.expected);
  }
}

TEST(UpperCaseAscii, OnlyPlainLetters) {
  EXPECT_EQ(UpperCaseAscii("john smith \201z{"), "JOHN SMITH \201Z{");
}

TEST(AsciiText, CaseDigitsAndDates) {
  EXPECT_EQ(LowerCaseAscii("JOHN \232Z@["), "john \232z@[");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(123), "123") << "a chat of 123 hours is not cut";
  platform::LocalTime t;
  t.year = 2001;
  t.month = 3;
  t.day = 5;
  t.hour = 9;
  t.minute = 7;
  EXPECT_EQ(DateMmDdYy(t), "03-05-01");
  EXPECT_EQ(TimeHhMm(t), "09:07");
}

// The report stands on a line of its own, also after a message that did
// not end its line ("Now Playing X .. ").
TEST(ReportRunTimeError, OnALineOfItsOwn) {
  for (const std::string before : {"", "Creating Velmora.Cfg .. "}) {
    SCOPED_TRACE(before);
    platform::testing::TestHost t;
    t.screen().Write(before);
    const int code = ReportRunTimeError(t.screen(), platform::RunTimeError(101, "write error on X"));
    EXPECT_EQ(code, 101);
    std::vector<std::string> want;
    // Without earlier text the report must be the first line, with no blank one before it.
    if (!before.empty()) want.push_back(before);
    want.push_back("Runtime error 101 (disk write error): write error on X");
    EXPECT_EQ(t.console().TranscriptLines(), want);
  }
}

TEST(WriteClassColoured, ColoursByClass) {
  struct Case {
    const char* text;
    int colour_before;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"Ab1!", 3, {7, 15, 11, 9}},
      {"a b", 3, {15, 15, 15}},  // the space takes the colour in force
      {" a", 3, {3, 15}},        // nothing classed yet: the colour in force
      {"\372x", 3, {1, 15}},     // high bit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::Screen screen;
    screen.TextBackground(4);
    screen.TextColor(c.colour_before);
    WriteClassColoured(screen, c.text);
    const int n = static_cast<int>(std::string(c.text).size());
    EXPECT_EQ(Foregrounds(screen, 1, 1, n), c.expected);
    EXPECT_EQ(screen.At(1, 1).attr >> 4, 4) << "background kept";
    EXPECT_EQ(screen.RowText(1).substr(0, static_cast<std::size_t>(n)), c.text);
  }
}

TEST(Bleep, FiveShortTonesUnlessDisabled) {
  TestHost t;
  ConfigRecord config = DefaultConfigRecord();
  const std::int64_t start = t.clock().MonotonicMs();
  Bleep(t.speaker(), t.clock(), config);
  using Event = platform::RecordingSpeaker::Event;
  const std::vector<Event> expected = {
      {start, 4000},      {start + 5, 4250},  {start + 10, 4500},
      {start + 15, 4750}, {start + 20, 5000}, {start + 25, 0},
  };
  EXPECT_EQ(t.speaker().events(), expected);

  t.speaker().Clear();
  config.disableBleep = true;
  Bleep(t.speaker(), t.clock(), config);
  EXPECT_TRUE(t.speaker().events().empty());
}

}  // namespace
}  // namespace vel
