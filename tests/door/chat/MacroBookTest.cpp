// Who may use a macro, which entry a word matches, and how a replacement's
// colour codes come out.

#include "door/chat/MacroBook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/NameChecksum.h"
#include "door/chat/ChatFixture.h"

namespace vel::door::chat {
namespace {

// A macro in the default colour.
MacroEntry Macro(std::string_view keyword, std::string_view replacement, std::int32_t creator) {
  return testing::ChatMacro(keyword, replacement, 7, creator);
}

TEST(MacroRightsTest, CreatorSecurityLocalModeAndTheWindowDecide) {
  // The creator field is a signed 32-bit value and the checksum is unsigned, so the rows below
  // cast it. A caller owns a macro when the two agree after that cast.
  const std::uint32_t john = NameChecksum("JOHN SMITH");
  struct Case {
    const char* what;
    std::int32_t creator;
    MacroRights rights;
    bool usable;
  };
  const std::vector<Case> cases = {
      {"everyone's, caller", kCreatorAllUsers, {.callerChecksum = john}, true},
      {"SysOp's, SysOp window", kCreatorSysopOnly, {.sysopWindow = true}, true},
      {"SysOp's, caller", kCreatorSysopOnly, {.callerChecksum = john}, false},
      {"SysOp's, privileged caller", kCreatorSysopOnly, {.callerPrivileged = true}, true},
      {"SysOp's, local mode", kCreatorSysopOnly, {.localMode = true}, true},
      {"the caller's own", static_cast<std::int32_t>(john), {.callerChecksum = john}, true},
      {"another caller's",
       static_cast<std::int32_t>(john),
       {.callerChecksum = NameChecksum("JANE DOE")},
       false},
      {"another caller's, SysOp window", static_cast<std::int32_t>(john), {.sysopWindow = true}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MayUseMacro(Macro("X", "y", c.creator), c.rights), c.usable);
  }
}

TEST(MacroBookTest, TheFirstUsableEntryWinsAndNothingMatchesWhenUnloaded) {
  // Three entries spell one keyword in different case. Match ignores case and answers with a
  // position counted from 1: with the SysOp window's right it stops at entry 1, and without it
  // entry 1 is passed over and entry 2 answers.
  const std::vector<MacroEntry> table = {Macro("HI", "sysop hello", kCreatorSysopOnly),
                                         Macro("hi", "hello", kCreatorAllUsers), Macro("HI", "late", 0)};
  const MacroBook book(table, true, [](std::string_view t) { return std::string(t); });
  EXPECT_EQ(book.Match("Hi", MacroRights{.sysopWindow = true}), 1);
  EXPECT_EQ(book.Match("hI", MacroRights{}), 2);
  EXPECT_EQ(book.Match("", MacroRights{.sysopWindow = true}), std::nullopt);
  EXPECT_EQ(book.Match("HIS", MacroRights{.sysopWindow = true}), std::nullopt);
  // The table is the same as before; the false flag alone closes the book.
  const MacroBook unloaded(table, false, [](std::string_view t) { return std::string(t); });
  EXPECT_EQ(unloaded.Match("HI", MacroRights{.sysopWindow = true}), std::nullopt);
}

TEST(MacroBookTest, ColourCodesApplyOnePerPosition) {
  struct Case {
    std::string text;
    std::string shown;
    std::vector<std::uint8_t> colours;
  };
  // A code is a bar and two digits from 01 to 15. In "|04|15X" the first code uses up its
  // position, so "|15X" stays as four characters in colour 4. A code at the very end is removed
  // and colours nothing, while 16, 00 and the cut-off "|1" stay as text in the base colour 3.
  const std::vector<Case> cases = {
      {"|04Red|15White", "RedWhite", {4, 4, 4, 15, 15, 15, 15, 15}},
      {"|04|15X", "|15X", {4, 4, 4, 4}},
      {"end|09", "end", {3, 3, 3}},
      {"|16x|00", "|16x|00", {3, 3, 3, 3, 3, 3, 3}},
      {"|1", "|1", {3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const MacroText text = ApplyColourCodes(c.text, 3, 255);
    EXPECT_EQ(text.plain(), c.shown);
    std::vector<std::uint8_t> colours;
    for (const auto& cell : text.cells) colours.push_back(cell.colour);
    EXPECT_EQ(colours, c.colours);
  }
  // The limit of 4 counts the characters shown, not the three taken by the code.
  EXPECT_EQ(ApplyColourCodes("|02abcdef", 3, 4).plain(), "abcd");
}

TEST(MacroBookTest, MarksAreReadBackAndStrayMarkCharactersStayText) {
  const std::vector<MacroEntry> table = {Macro("A", "|02xyz", 0)};
  const MacroBook book(table, true, [](std::string_view t) { return std::string(t); });
  // The mark counts as its replacement without the colour code: 2 for "ab", 3 for "xyz" and 1 for
  // "c" make 6.
  EXPECT_EQ(book.VisibleLength("ab" + MacroMark(1) + "c", 80), 6u);
  // An octal escape ends after three digits, so "\0012" is byte 1 followed by the digit 2. No
  // complete mark forms here, and the five characters count as five.
  EXPECT_EQ(book.VisibleLength("\001x\002\0012", 80), 5u);
  EXPECT_EQ(TrailingMarkLength("ab" + MacroMark(12)), 4u);
  EXPECT_EQ(TrailingMarkLength("ab\0012x\002"), 0u);
  EXPECT_EQ(TrailingMarkLength("\002"), 0u);
}

}  // namespace
}  // namespace vel::door::chat
