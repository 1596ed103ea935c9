/*
 * Collects a message line by line on both screens and writes it to the message text file once the
 * caller saves. Run reads one character at a time: Type adds it to the current line and wraps it
 * when full, while Enter goes to EndLine, which either stores the line or acts on a command.
 * Stored lines and the line being typed are kept apart, so a command never gets into the text. If
 * the call ends first, both are put aside in a file and logged instead of being posted.
 */
#include "door/message/MessageEditor.h"
#include "door/base/Answers.h"

#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "common/PcColours.h"
#include "door/base/BothScreens.h"
#include "door/base/DoorContext.h"
#include "door/base/IdleGuard.h"
#include "door/message/EditorFiles.h"
#include "msgbase/MessagePosting.h"
#include "platform/Keyboard.h"
#include "platform/RunTimeError.h"

namespace vel::door {
namespace {

namespace key = platform::key;

constexpr std::uint8_t kPromptColour = kLightCyan;
constexpr std::uint8_t kTextColour = kWhite;
constexpr std::uint8_t kNoteColour = kYellow;
constexpr std::string_view kHelpText =
    "/S saves, /A aborts, /L lists, /? shows this help (each on a line of its own)";

// kNone means the line is ordinary text, not that it is empty.
enum class Command { kNone, kSave, kAbort, kList, kHelp };

// Case-blind, blanks around it allowed; anything else is text.
Command CommandOf(std::string_view line) {
  const auto first = line.find_first_not_of(' ');
  // An empty or all-blank line is text, so Enter alone stores an empty line in the message.
  if (first == std::string_view::npos) return Command::kNone;
  line = line.substr(first, line.find_last_not_of(' ') - first + 1);
  if (line.size() != 2 || line[0] != '/') return Command::kNone;
  switch (line[1]) {
    case 's':
    case 'S':
      return Command::kSave;
    case 'a':
    case 'A':
      return Command::kAbort;
    case 'l':
    case 'L':
      return Command::kList;
    case '?':
    case 'h':
    case 'H':
      return Command::kHelp;
    default:
      return Command::kNone;
  }
}

// The lines as the message text file holds them, each ended by CR LF.
std::string FileText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The remainder keeps the number to two digits, so the prompt is always four characters, the
// kEditorPromptWidth that the line width is reckoned from: 7 gives " 7: ", 42 gives "42: ".
std::string PromptOf(std::size_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%2zu: ", number % 100);
  return text;
}

// Two limits hold throughout: current_ never exceeds kEditorLineWidth, and lines_ never exceeds
// kEditorMaxLines, because Type and EndLine both test Full before they store.
class Editor {
 public:
  explicit Editor(DoorContext& door) : door_(door) {}

  bool Run(std::string_view receiver, std::string_view subject) {
    // A hang-up is the commonest way a caller's message ends: what he typed
    // stays, though unposted, since he never said to send it.
    const WhenTheCallEnds keep(door_, [this] { KeepTypedLines(); });
    const IdleWatch idle(door_);
    Note("Your message to " + std::string(receiver) +
         (subject.empty() ? "" : ", about: " + std::string(subject)));
    Note(std::string(kHelpText));
    Prompt();
    while (true) {
      const std::uint8_t ch = NextCharacter();
      if (ch == key::kEnter) {
        // An empty result means the editor goes on; a value ends it, true for saved and false for
        // aborted.
        if (const auto done = EndLine()) return *done;
      } else if (ch == key::kBackspace || ch == key::kDelete) {
        // Backspace stops at the start of the current line; a line already stored cannot be
        // reopened.
        if (!current_.empty()) {
          current_.pop_back();
          door_.io.EraseBack(1);
        }
      } else if (ch == key::kTab) {
        Type(' ');
      } else if (ch >= 32) {
        // Codes below 32 that were not handled above are dropped, so a stored line has no CR or LF
        // of its own and FileText alone sets the line ends.
        Type(ch);
      }
    }
  }

 private:
  // The next character from either side (the I/O layer's wait watches the
  // carrier and the time left); extended local keys and the cursor and
  // function keys of the caller's terminal (ESC sequences) are passed over.
  std::uint8_t NextCharacter() {
    while (true) {
      platform::KeyEvent key = NextKey(door_);
      if (key.extended) continue;
      if (key.code != key::kEscape) return key.code;
      key = NextKey(door_);
      // Only ESC [ and ESC O open a sequence; after ESC another key counts as typed. The loop
      // below then reads up to the final byte: in ESC [ 3 ~ the 3 (0x33) is passed over and the ~
      // (0x7E) ends it.
      if (key.code != '[' && key.code != 'O') return key.code;
      do {
        key = NextKey(door_);
      } while (key.code < 0x40 || key.code > 0x7E);
    }
  }

  void Type(std::uint8_t ch) {
    if (current_.size() < kEditorLineWidth) {
      current_ += static_cast<char>(ch);
      door_.io.Write(std::string(1, static_cast<char>(ch)));
      return;
    }
    // A full message takes only a command, which fits in any line.
    if (Full()) return;
    const WrappedLine wrapped = WrapLine(current_ + static_cast<char>(ch));
    // Takes the carried word off the old line on both screens. With 75 characters typed, a blank
    // at index 70 and then "word", typing "y" keeps 70 characters and carries "wordy", so 5 are
    // erased: the blank and "word".
    door_.io.EraseBack(static_cast<int>(current_.size() - wrapped.kept.size()));
    door_.io.WriteLine("", 1);
    current_ = wrapped.kept;
    // StoreLine empties current_, so the carried part may only be put there afterwards, and Prompt
    // must follow it to show the next number.
    StoreLine();
    Prompt();
    if (Full()) return;
    current_ = wrapped.carried;
    door_.io.Write(current_);
  }

  bool Full() const { return lines_.size() >= kEditorMaxLines; }

  // Enter: a command acts, text is stored. Whether the caller saved, once
  // the editor is done.
  std::optional<bool> EndLine() {
    door_.io.WriteLine("", 1);
    const Command command = CommandOf(current_);
    if (command == Command::kNone) {
      if (Full()) {
        current_.clear();
        Note("The message is full: /S saves it, /A aborts.");
      } else {
        StoreLine();
      }
      Prompt();
      return std::nullopt;
    }
    // Cleared before the command acts, so that a call ending during it does not keep "/S" or "/L"
    // as message text.
    current_.clear();
    switch (command) {
      case Command::kSave:
        if (lines_.empty()) {
          Note("Nothing to save yet; /A aborts.");
          break;
        }
        // A failed save leaves lines_ untouched, so the caller can try /S again or list his text.
        if (Save()) return true;
        Note("The message could not be saved; /A aborts.");
        break;
      case Command::kAbort:
        Note("Message aborted.");
        return false;
      case Command::kList:
        for (std::size_t i = 0; i < lines_.size(); ++i) {
          SetCallerColour(door_, kPromptColour);
          door_.io.Write(PromptOf(i + 1));
          SetCallerColour(door_, kTextColour);
          door_.io.WriteLine(lines_[i], 1);
        }
        break;
      case Command::kHelp:
      case Command::kNone:
        Note(std::string(kHelpText));
        break;
    }
    Prompt();
    return std::nullopt;
  }

  void StoreLine() {
    lines_.push_back(current_);
    current_.clear();
    // Tested for equality, so the note appears once, as the last free line is filled; later
    // attempts to store text get theirs from EndLine.
    if (lines_.size() == kEditorMaxLines) Note("The message is full: /S saves it, /A aborts.");
  }

  void Prompt() {
    SetCallerColour(door_, kPromptColour);
    // A full message has no next number; blanks of the same width keep the typed command in its
    // usual column.
    door_.io.Write(Full() ? std::string(kEditorPromptWidth, ' ') : PromptOf(lines_.size() + 1));
    SetCallerColour(door_, kTextColour);
  }

  void Note(const std::string& text) {
    SetCallerColour(door_, kNoteColour);
    door_.io.WriteLine(text, 1);
  }

  void KeepTypedLines() {
    std::vector<std::string> lines = lines_;
    // The unfinished line is added to a copy, so the text kept aside also holds what was typed
    // since the last Enter.
    if (!current_.empty()) lines.push_back(current_);
    if (lines.empty()) return;
    const std::string kept =
        msgbase::KeepTextAside(door_.host.files, door_.host.clock, kMessageTextName, FileText(lines));
    LogStamped(door_, std::string(kLogTag) + "Message typed in the door's editor not posted (call ended), " +
                          (kept.empty() ? "could not be kept" : "kept as " + kept));
  }

  bool Save() {
    const std::string text = FileText(lines_);
    platform::OpenResult file = door_.host.files.TryCreate(kMessageTextName);
    if (!file.file) return false;
    try {
      file.file->Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    } catch (const platform::RunTimeError&) {
      // The file is released before it is deleted, and deleted so that a failed write leaves no
      // partial text under the name that posting looks for.
      file.file.reset();
      door_.host.files.Delete(kMessageTextName);
      return false;
    }
    return true;
  }

  DoorContext& door_;
  std::vector<std::string> lines_;
  std::string current_;
};

}  // namespace

WrappedLine WrapLine(std::string_view line) {
  // Without this test the size minus one below would wrap round for an empty line.
  if (line.empty()) return {};
  const std::string_view head = line.substr(0, line.size() - 1);
  // A blank that overflows only ends the line.
  if (line.back() == ' ') return {std::string(head), ""};
  // Splits at the last blank before the overflowing character, and the blank itself belongs to
  // neither part: "ab cde" gives "ab" and "cde". Without a blank only the last character moves on:
  // "abcdef" gives "abcde" and "f".
  const auto blank = head.find_last_of(' ');
  if (blank == std::string_view::npos) return {std::string(head), std::string(line.substr(line.size() - 1))};
  return {std::string(head.substr(0, blank)), std::string(line.substr(blank + 1))};
}

bool EditMessage(DoorContext& door, std::string_view receiver, std::string_view subject) {
  return Editor(door).Run(receiver, subject);
}

}  // namespace vel::door
