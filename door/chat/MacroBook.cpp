/*
 * Finds the macro for a typed word and turns its replacement into coloured cells, and reads stored
 * lines in which a macro stands as a mark. Match gives an entry number, MacroMark wraps it for
 * storage, and Walk finds it again, so VisibleLength and Shown work from the entry's text at the
 * time of the call. Entry numbers count from 1, table indexes from 0.
 */
#include "door/chat/MacroBook.h"

#include "common/AsciiText.h"

namespace vel::door::chat {
namespace {

constexpr char kMarkStart = 1;
constexpr char kMarkEnd = 2;
constexpr int kHighestColourCode = 15;

// "|01".."|15" at the position: its colour, else 0.
int ColourCodeAt(std::string_view text, std::size_t at) {
  // A code needs all three characters, so "|7" is plain text, as are "|00" and "|16", which fall
  // outside 1 to 15.
  if (at + 3 > text.size() || text[at] != '|') return 0;
  const char tens = text[at + 1];
  const char ones = text[at + 2];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return 0;
  const int colour = (tens - '0') * 10 + (ones - '0');
  return colour >= 1 && colour <= kHighestColourCode ? colour : 0;
}

}  // namespace

bool MayUseMacro(const MacroEntry& entry, const MacroRights& rights) {
  return rights.sysopWindow || rights.callerPrivileged || rights.localMode ||
         entry.creator == kCreatorAllUsers ||
         static_cast<std::uint32_t>(entry.creator) == rights.callerChecksum;
}

std::string MacroText::plain() const {
  std::string text;
  for (const auto& cell : cells) text += cell.ch;
  return text;
}

MacroText ApplyColourCodes(std::string_view expanded, std::uint8_t start_colour, std::size_t max_cells) {
  std::string text(expanded);
  MacroText out;
  std::uint8_t colour = start_colour;
  for (std::size_t at = 0; at < text.size() && out.cells.size() < max_cells; ++at) {
    if (const int code = ColourCodeAt(text, at)) {
      colour = static_cast<std::uint8_t>(code);
      // After the erase the same position holds the next character, which is shown unexamined.
      // "|12Hi" gives H and i in 12; "|12|14x" gives "|14x", all in 12.
      text.erase(at, 3);
      // A code at the very end leaves no character to colour.
      if (at >= text.size()) break;
    }
    out.cells.push_back(MacroCell{text[at], colour});
  }
  return out;
}

std::string MacroMark(int entry_number) { return kMarkStart + std::to_string(entry_number) + kMarkEnd; }

std::size_t TrailingMarkLength(std::string_view line) {
  if (line.empty() || line.back() != kMarkEnd) return 0;
  std::size_t at = line.size() - 1;
  while (at > 0 && line[at - 1] >= '0' && line[at - 1] <= '9') --at;
  // At least one digit must stand between the two marks. For "hi" followed by the mark of entry 7,
  // at stops at 3 and the result is 5 - 2 = 3.
  if (at == 0 || at == line.size() - 1 || line[at - 1] != kMarkStart) return 0;
  return line.size() - (at - 1);
}

std::optional<int> MacroBook::Match(std::string_view word, const MacroRights& rights) const {
  if (!loaded_ || word.empty()) return std::nullopt;
  const std::string wanted = UpperCaseAscii(word);
  for (std::size_t i = 0; i < table_.size(); ++i) {
    const MacroEntry& entry = table_[i];
    if (entry.keyword.empty()) continue;
    // The rights are tested inside the search, so an entry this window may not use does not hide a
    // later one with the same keyword.
    if (UpperCaseAscii(entry.keyword.str()) == wanted && MayUseMacro(entry, rights))
      return static_cast<int>(i + 1);
  }
  return std::nullopt;
}

MacroText MacroBook::Text(int entry_number, std::size_t max_cells) const {
  if (entry_number < 1 || static_cast<std::size_t>(entry_number) > table_.size()) return {};
  const MacroEntry& entry = table_[static_cast<std::size_t>(entry_number - 1)];
  const auto colour = static_cast<std::uint8_t>(entry.colour & 0x0F);
  // Text codes are expanded first, so colour codes in the expanded text count too and the cut
  // applies to what is shown.
  return ApplyColourCodes(expand_(entry.replacement.str()), colour, max_cells);
}

void MacroBook::Walk(std::string_view line, const std::function<void(char)>& on_char,
                     const std::function<void(int)>& on_macro) const {
  std::size_t at = 0;
  while (at < line.size()) {
    if (line[at] == kMarkStart) {
      std::size_t end = at + 1;
      int number = 0;
      // Reading stops once the number reaches 1000, which keeps it from overflowing. With 12345 it
      // stops at 1234, finds a 5 where the end mark should be, and the whole sequence stays plain.
      while (end < line.size() && line[end] >= '0' && line[end] <= '9' && number < 1000) {
        number = number * 10 + (line[end] - '0');
        ++end;
      }
      if (end < line.size() && end > at + 1 && line[end] == kMarkEnd) {
        on_macro(number);
        at = end + 1;
        continue;
      }
    }
    // After a malformed mark only the start character is passed on; the scan resumes right behind
    // it.
    on_char(line[at]);
    ++at;
  }
}

std::size_t MacroBook::VisibleLength(std::string_view line, std::size_t max_cells) const {
  std::size_t length = 0;
  // A mark counts as wide as its macro's text: three plain characters and a macro of five cells
  // make 8.
  Walk(
      line, [&](char) { ++length; }, [&](int number) { length += Text(number, max_cells).visible(); });
  return length;
}

std::string MacroBook::Shown(std::string_view line, std::size_t max_cells) const {
  std::string shown;
  Walk(
      line, [&](char c) { shown += c; }, [&](int number) { shown += Text(number, max_cells).plain(); });
  return shown;
}

}  // namespace vel::door::chat
