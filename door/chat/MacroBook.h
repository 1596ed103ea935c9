#pragma once
// The macro table as the chat windows use it: who may use which entry, the
// first usable entry for a typed word, and an entry's replacement as coloured
// cells (text codes expanded, "|01".."|15" colour codes applied). Stored chat
// lines hold a macro as a mark: character 1, the entry number, character 2.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/MacroEntry.h"

namespace vel::door::chat {

// What decides whether a window may use an entry.
struct MacroRights {
  bool sysopWindow = false;
  bool callerPrivileged = false;  // security at least emergencySecurity
  bool localMode = false;         // local mode opens every entry (not in the vertical layout)
  std::uint32_t callerChecksum = 0;
};

bool MayUseMacro(const MacroEntry& entry, const MacroRights& rights);

struct MacroCell {
  char ch = ' ';
  std::uint8_t colour = 7;
};

struct MacroText {
  std::vector<MacroCell> cells;
  std::size_t visible() const { return cells.size(); }
  std::string plain() const;
};

// Colour codes of an expanded replacement applied: at each position at most
// one code is taken out (and sets the colour), then the character standing
// there is shown, even when it starts another code. Cut to max_cells.
MacroText ApplyColourCodes(std::string_view expanded, std::uint8_t start_colour, std::size_t max_cells);

std::string MacroMark(int entry_number);
// A mark ending the text at its end: its length in characters, else 0.
std::size_t TrailingMarkLength(std::string_view line);

class MacroBook {
 public:
  using Expander = std::function<std::string(std::string_view)>;
  // table: entries numbered from 1; loaded false: nothing ever matches.
  MacroBook(const std::vector<MacroEntry>& table, bool loaded, Expander expand)
      : table_(table), loaded_(loaded), expand_(std::move(expand)) {}

  bool loaded() const { return loaded_; }
  // The first entry whose keyword equals the word (letters a-z compared
  // upper-cased) and that the window may use.
  std::optional<int> Match(std::string_view word, const MacroRights& rights) const;
  // An entry's replacement as shown, at most max_cells wide; an unknown
  // entry number gives nothing.
  MacroText Text(int entry_number, std::size_t max_cells) const;

  // Calls on_char for each plain character of a stored line and on_macro for
  // each well-formed mark; a stray 1 or 2 counts as a plain character.
  void Walk(std::string_view line, const std::function<void(char)>& on_char,
            const std::function<void(int)>& on_macro) const;
  std::size_t VisibleLength(std::string_view line, std::size_t max_cells) const;
  // A stored line as the screen shows it: each mark as its macro's text.
  std::string Shown(std::string_view line, std::size_t max_cells) const;

 private:
  const std::vector<MacroEntry>& table_;
  bool loaded_;
  Expander expand_;
};

}  // namespace vel::door::chat
