/*
 * Lets the SysOp edit the user's record in ExitInfo.BBS on the local screen while remote output is
 * off. RunUserEditor reads the record and hands a copy to UserEditor, which draws the values,
 * waits for a key and edits the field that key names, over and over, on a main and a second
 * screen. Texts are edited outside the record and reach it only as Run ends, so record() must be
 * read after Run. When something was edited and the SysOp answers Y, WriteBack puts the differing
 * bytes into the file.
 */
#include "door/tools/UserEditor.h"

#include <charconv>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/ConsoleHelpers.h"
#include "common/LineEditor.h"
#include "common/NameChecksum.h"
#include "door/base/Answers.h"
#include "door/base/DoorContext.h"
#include "door/base/ExitInfoRecord.h"
#include "door/base/MessageBox.h"
#include "door/base/TextCodes.h"
#include "door/tools/SysopTools.h"
#include "door/tools/ToolScreen.h"

namespace vel::door {
namespace {

using platform::key::kEscape;

constexpr std::uint8_t kFill = 176;

// Attributes on the bright-background screen.
constexpr std::uint8_t kLabelAttr = 0x1F;  // white on blue
// The low halves of this and of kFillAttr equal kValueForeground (0x9F, 15) and kFillForeground
// (0x91, 1); keep them in step, or a field changes colour while it is edited.
constexpr std::uint8_t kValueAttr = 0x9F;  // white on light blue
constexpr std::uint8_t kFillAttr = 0x91;   // blue on light blue
constexpr std::uint8_t kPromptAttr = kBoxWhiteAttr;
constexpr int kValueForeground = 15;
constexpr int kFillForeground = 1;

// The window: columns 1-77, lines 3-22, title on line 3; work rows 1-18 are
// lines 5-22.
constexpr int kLeft = 1;
constexpr int kRight = 77;
constexpr int kTop = 3;
constexpr int kBottom = 22;
constexpr int kWorkTop = 4;  // work row r is line kWorkTop + r
constexpr int kPromptRow = 18;

// The kinds differ in what Edit does with an empty entry: kNumber stores 0, while a password,
// security level or either limit stays as it was. The two limits also adjust the figure for today.
enum class Kind { kPassword, kSecurity, kText, kNumber, kTimeLimit, kDownloadLimit };

// One value of the main screen: where it stands and what it edits.
struct MainField {
  char key;
  int x;
  int row;
  // Columns shown and characters that can be typed; it may differ from text_limit, as with 24
  // against 15 for the phone numbers.
  int width;
  Kind kind;
  std::size_t text_limit;                             // characters the record keeps (text fields)
  std::function<std::string&(ExitInfoRecord&)> text;  // unused for numbers
  std::function<std::int64_t(const ExitInfoRecord&)> number;
  std::function<void(ExitInfoRecord&, std::uint16_t)> store;  // the number typed, low 16 bits
};

// Text fields are edited through a std::string and put back into the record.
struct Texts {
  std::string location, dataPhone, homePhone, lastDate, birthDate, handle, comment, lastTime, expiryDate;
  std::string address1, address2, address3;

  explicit Texts(const ExitInfoRecord& r)
      : location(r.location.str()),
        dataPhone(r.dataPhone.str()),
        homePhone(r.homePhone.str()),
        lastDate(r.lastDate.str()),
        birthDate(r.birthDate.str()),
        handle(r.handle.str()),
        comment(r.comment.str()),
        lastTime(r.lastTime.str()),
        expiryDate(r.expiryDate.str()),
        address1(r.address1.str()),
        address2(r.address2.str()),
        address3(r.address3.str()) {}
  void StoreInto(ExitInfoRecord& r) const {
    r.location = location;
    r.dataPhone = dataPhone;
    r.homePhone = homePhone;
    r.lastDate = lastDate;
    r.birthDate = birthDate;
    r.handle = handle;
    r.comment = comment;
    r.lastTime = lastTime;
    r.expiryDate = expiryDate;
    r.address1 = address1;
    r.address2 = address2;
    r.address3 = address3;
  }
};

// Numbers are shown as signed 16-bit values, whatever the record's own width: 40000 appears as
// -25536 and 65536 as 0.
std::string SignedLow16(std::int64_t value) {
  return std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF)));
}

// The number typed as the record's integer would take it; text that is no
// number gives 0.
std::uint16_t TypedNumber(const std::string& text) {
  const std::string_view trimmed(text);
  std::int64_t value = 0;
  const auto first = trimmed.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  const auto* begin = trimmed.data() + first;
  const auto* end = trimmed.data() + trimmed.size();
  // from_chars accepts a minus sign but no plus, so a plus is stepped over.
  if (*begin == '+') ++begin;
  // The result is not looked at: with no digits value keeps its 0, and reading stops at the first
  // other character, so 12ab gives 12.
  std::from_chars(begin, end, value);
  return static_cast<std::uint16_t>(value & 0xFFFF);
}

// Widens without a sign: 65535 stays 65535 in a 32-bit field and does not turn into -1.
std::int32_t Unsigned16(std::uint16_t v) { return static_cast<std::int32_t>(v); }

// Works on its own copy of the record, so nothing reaches the file from here. Do not copy an
// editor once MainFields has run: the stored functions refer to the first object's texts_.
class UserEditor {
 public:
  UserEditor(DoorContext& door, ExitInfoRecord record)
      : door_(door), screen_(door.host.screen), record_(std::move(record)), texts_(record_) {}

  void Run() {
    DrawWindow();
    DrawMain();
    for (;;) {
      // Drawn anew before each key, so a value that was cut or converted shows as it is now held.
      DrawMainValues();
      Prompt(" Make A Choice [ESC to Abort, \"*\" for more options] : ");
      const std::uint8_t key = ReadKey();
      // ESC ends the editing but drops nothing; the save question afterwards decides.
      if (key == kEscape) break;
      if (key == '*') {
        SecondScreen();
        DrawMain();
        continue;
      }
      if (const MainField* field = FindMain(static_cast<char>(key))) Edit(*field);
    }
    texts_.StoreInto(record_);
  }

  bool changed() const { return changed_; }
  const ExitInfoRecord& record() const { return record_; }

 private:
  // Upper-cased; an extended key counts as no key (0). Like every key wait
  // of the editor, it ends the call on a hang-up or the BBS's end request.
  std::uint8_t ReadKey() {
    const platform::KeyEvent key = NextSysopKey(door_);
    if (key.extended) return 0;
    return static_cast<std::uint8_t>(UpperCaseAscii(std::string(1, static_cast<char>(key.code)))[0]);
  }

  void Put(int x, int row, std::string_view text, std::uint8_t attr) {
    screen_.PutText(kLeft + x - 1, kWorkTop + row, text, attr);
  }

  void ClearWork() {
    for (int line = kWorkTop + 1; line <= kBottom; ++line) {
      screen_.PutText(kLeft, line, std::string(kRight - kLeft + 1, ' '), kLabelAttr);
    }
  }

  void DrawWindow() {
    DrawShadow(screen_, 3, kTop + 1, 79, kBottom + 1);
    for (int line = kTop; line <= kBottom; ++line) {
      screen_.PutText(kLeft, line, std::string(kRight - kLeft + 1, ' '), kLabelAttr);
    }
    std::string title = std::string(13, ' ') + door_.state.programName.str() + " v" +
                        door_.state.version.str() + " Online RemoteAccess User Profile Editor          ";
    title.resize(kRight - kLeft + 1, ' ');
    screen_.PutText(kLeft, kTop, title, kPromptAttr);
  }

  void Prompt(std::string_view text) {
    std::string line(text);
    line.resize(kRight - kLeft + 1, ' ');
    Put(1, kPromptRow, line, kPromptAttr);
    screen_.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
    screen_.GotoXY(kLeft + static_cast<int>(text.size()), kWorkTop + kPromptRow);
    screen_.SetTextAttr(kPromptAttr);
  }

  // A value in the value colour, the rest of its field in the fill.
  void Value(int x, int row, std::string_view text, int width) {
    // Too long a text is cut to the field and a short one filled up, so each draw covers whatever
    // the field showed before.
    const std::string shown(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
    Put(x, row, shown, kValueAttr);
    if (static_cast<int>(shown.size()) < width) {
      Put(x + static_cast<int>(shown.size()), row,
          std::string(static_cast<std::size_t>(width) - shown.size(), static_cast<char>(kFill)), kFillAttr);
    }
  }

  // Edits a text at a field with the line editor; true when it ended with Enter.
  bool EditText(int x, int row, std::string& text, int width, std::uint8_t echo = 0) {
    // Callers in this class ignore the result and go on with what text holds, however the editing
    // ended.
    screen_.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
    screen_.GotoXY(kLeft + x - 1, kWorkTop + row);
    screen_.SetTextAttr(kValueAttr);
    LineEditorField field;
    field.fill = kFill;
    field.maximum = static_cast<std::size_t>(width);
    field.text_colour = kValueForeground;
    field.fill_colour = kFillForeground;
    field.echo = echo;
    return LineEditor(
               screen_, [this] { return NextSysopKey(door_); }, text, field) == EditEnd::kEnter;
  }

  // ---- main screen
  const std::vector<MainField>& MainFields() {
    // Built on the first call and kept, so pointers from FindMain stay valid while a field is
    // edited.
    if (!main_fields_.empty()) return main_fields_;
    using R = ExitInfoRecord;
    // The function returns the string inside texts_ and ignores the record it is given, so editing
    // works on the string in place.
    auto text = [](std::string Texts::*member, Texts& texts) {
      return [member, &texts](R&) -> std::string& { return texts.*member; };
    };
    auto number32 = [](std::int32_t R::*member) {
      return MainFieldNumber{[member](const R& r) { return static_cast<std::int64_t>(r.*member); },
                             [member](R& r, std::uint16_t v) { r.*member = Unsigned16(v); }};
    };
    auto number16 = [](std::uint16_t R::*member) {
      return MainFieldNumber{[member](const R& r) { return static_cast<std::int64_t>(r.*member); },
                             [member](R& r, std::uint16_t v) { r.*member = v; }};
    };
    auto add_text = [&](char key, int x, int row, int width, std::size_t limit, std::string Texts::*member) {
      main_fields_.push_back(MainField{key, x, row, width, Kind::kText, limit, text(member, texts_), {}, {}});
    };
    auto add_number = [&](char key, int x, int row, int width, Kind kind, MainFieldNumber n) {
      main_fields_.push_back(MainField{key, x, row, width, kind, 0, {}, n.read, n.store});
    };
    // Has no functions for text or number, and calling an empty std::function throws, so kPassword
    // must be caught before either is used.
    main_fields_.push_back(MainField{'A', 17, 4, 16, Kind::kPassword, 0, {}, {}, {}});
    // Rows and columns here have to match the labels in DrawMain: B to J stand on rows 5 to 13, M
    // to V on rows 4 to 13.
    add_number('B', 17, 5, 5, Kind::kSecurity, number16(&R::securityLevel));
    add_text('C', 17, 6, 24, 15, &Texts::dataPhone);
    add_text('D', 17, 7, 24, 15, &Texts::homePhone);
    add_text('E', 17, 8, 24, 25, &Texts::location);
    add_number('F', 17, 9, 5, Kind::kNumber, number16(&R::messagesPosted));
    add_number('G', 17, 10, 5, Kind::kNumber, number32(&R::credit));
    add_number('H', 17, 11, 5, Kind::kTimeLimit, number16(&R::timeLimit));
    add_text('I', 17, 12, 8, 8, &Texts::lastDate);
    add_text('J', 17, 13, 8, 8, &Texts::birthDate);
    add_text('K', 17, 14, 35, 35, &Texts::handle);
    add_text('L', 17, 15, 60, 80, &Texts::comment);
    add_number('M', 62, 4, 5, Kind::kNumber, number32(&R::uploads));
    add_number('N', 62, 5, 5, Kind::kNumber, number32(&R::downloads));
    add_number('O', 62, 6, 5, Kind::kNumber, number32(&R::uploadsKb));
    add_number('P', 62, 7, 5, Kind::kNumber, number32(&R::downloadsKb));
    add_number('Q', 62, 8, 5, Kind::kNumber, number32(&R::lastMessageRead));
    add_number('R', 62, 9, 5, Kind::kDownloadLimit, number16(&R::downloadLimitKb));
    add_text('S', 62, 10, 5, 5, &Texts::lastTime);
    add_number('T', 62, 11, 3, Kind::kNumber, number16(&R::screenLength));
    add_number('U', 62, 12, 5, Kind::kNumber, number32(&R::numberOfCalls));
    add_text('V', 62, 13, 8, 8, &Texts::expiryDate);
    return main_fields_;
  }

  // Lets add_number serve both widths in the record: read widens to 64 bits, store takes the 16
  // bits typed.
  struct MainFieldNumber {
    std::function<std::int64_t(const ExitInfoRecord&)> read;
    std::function<void(ExitInfoRecord&, std::uint16_t)> store;
  };

  const MainField* FindMain(char key) {
    for (const MainField& field : MainFields()) {
      if (field.key == key) return &field;
    }
    return nullptr;
  }

  void DrawMain() {
    static constexpr const char* kLeftLabels[] = {
        " [A] Password :", " [B] Security :", " [C] DataPhone:", " [D] HomePhone:", " [E] Location :",
        " [F] Messages :", " [G] Credits  :", " [H] Timelimit:", " [I] Last Date:", " [J] Birthday :"};
    static constexpr const char* kRightLabels[] = {
        "[M] Uploads      : ", "[N] Downloads    : ", "[O] Uploads K    : ", "[P] Downloads K  : ",
        "[Q] Last Msg Read: ", "[R] KByte Limit  : ", "[S] Last Time    : ", "[T] Screen Length: ",
        "[U] No. Of Calls : ", "[V] Expiry Date  : "};
    ClearWork();
    Put(1, 2, " User Name    : ", kLabelAttr);
    for (int i = 0; i < 10; ++i) {
      std::string line = kLeftLabels[i];
      // The left label is padded to 42 columns and the right one adds 19, which puts the
      // right-hand values at column 62.
      line.resize(42, ' ');
      Put(1, 4 + i, line + kRightLabels[i], kLabelAttr);
    }
    Put(1, 14, " [K] Handle   : ", kLabelAttr);
    Put(1, 15, " [L] Comment  : ", kLabelAttr);
  }

  void DrawMainValues() {
    Value(17, 2, record_.userName.str(), 35);
    for (const MainField& field : MainFields()) {
      switch (field.kind) {
        case Kind::kPassword:
          // This editor deals only with the password's checksum, so it has no text to show.
          Value(field.x, field.row, "Not Visible", field.width);
          break;
        case Kind::kText: {
          std::string& text = field.text(record_);
          Value(field.x, field.row, text, field.width);
          break;
        }
        default:
          Value(field.x, field.row, SignedLow16(field.number(record_)), field.width);
          break;
      }
    }
  }

  void Edit(const MainField& field) {
    switch (field.kind) {
      case Kind::kPassword: {
        std::string typed;
        EditText(field.x, field.row, typed, field.width, '*');
        if (typed.empty()) return;
        // Upper-cased first, so upper and lower case typed give the same checksum.
        record_.passwordCrc = NameChecksum(UpperCaseAscii(typed));
        changed_ = true;
        return;
      }
      case Kind::kText: {
        std::string& text = field.text(record_);
        EditText(field.x, field.row, text, field.width);
        // The field can be wider than the record's room: of 24 characters typed for a phone
        // number, 15 stay.
        if (text.size() > field.text_limit) text.resize(field.text_limit);
        changed_ = true;
        return;
      }
      default:
        break;
    }
    std::string typed = SignedLow16(field.number(record_));
    EditText(field.x, field.row, typed, field.width);
    const bool empty = typed.empty();
    const std::uint16_t v = TypedNumber(typed);
    switch (field.kind) {
      case Kind::kSecurity:
      case Kind::kTimeLimit:
      case Kind::kDownloadLimit:
        if (empty) return;
        break;
      default:
        break;
    }
    if (field.kind == Kind::kTimeLimit) {
      // Keeps the sum of limit and minutes used: with limit 60 and 20 used, typing 50 makes it 30
      // used. It must come before store, which replaces the old limit.
      const std::uint16_t limit = record_.timeLimit;
      const auto used = static_cast<std::uint16_t>(record_.minutesUsedToday);
      record_.minutesUsedToday = static_cast<std::int16_t>(static_cast<std::uint16_t>(limit + used - v));
      door_.state.caller.minutesLeft = static_cast<std::int16_t>(v);
    }
    if (field.kind == Kind::kDownloadLimit) {
      // Same rule for kilobytes: limit 100 with 30 today, and 80 typed, gives 50 today.
      const std::int64_t limit = record_.downloadLimitKb;
      record_.todayKb = static_cast<std::int32_t>(static_cast<std::uint32_t>(limit + record_.todayKb - v));
    }
    field.store(record_, v);
    changed_ = true;
  }

  // ---- second screen
  void DrawSecond() {
    static constexpr const char* kFlagLabels[] = {
        " [A] -A- Flags:", " [B] -B- Flags:", " [C] -C- Flags:", " [D] -D- Flags:"};
    static constexpr const char* kUpperRight[] = {
        " [J] ANSI          : ", " [K] Clear Scrn    : ", " [L] MORE Prompt   : ", " [M] Deleted       : "};
    static constexpr const char* kLowerLeft[] = {
        " [E] No-Kill       : ", " [F] Xfer Priority : ", " [G] Full Msg Edit : ", " [H] Quiet Mode    : "};
    static constexpr const char* kLowerRight[] = {
        " [N] Avatar        :", " [O] Hidden        :", " [P] Full Msg View :", " [Q] Hot Keys      :"};
    ClearWork();
    Put(1, 2, " User Name    : ", kLabelAttr);
    // Each pass fills two rows, 4 to 7 and 8 to 11; the paddings of 18 and 12 line both right-hand
    // columns up for values at column 55.
    for (int i = 0; i < 4; ++i) {
      Put(1, 4 + i, std::string(kFlagLabels[i]) + std::string(18, ' ') + kUpperRight[i], kLabelAttr);
      Put(1, 8 + i, std::string(kLowerLeft[i]) + std::string(12, ' ') + kLowerRight[i], kLabelAttr);
    }
    Put(1, 12, " [I] Sex  :", kLabelAttr);
    Put(1, 14, " [1] Addr :", kLabelAttr);
    Put(1, 15, " [2] Addr :", kLabelAttr);
    Put(1, 16, " [3] Addr :", kLabelAttr);
  }

  struct Toggle {
    char key;
    int x;
    int row;
    std::uint8_t ExitInfoRecord::*attribute;
    int bit;
  };
  // These cover all of attribute1 but only bits 0 to 3 of attribute2, whose upper bits stay as
  // read.
  static constexpr Toggle kToggles[] = {
      {'J', 55, 4, &ExitInfoRecord::attribute1, 3},  {'K', 55, 5, &ExitInfoRecord::attribute1, 1},
      {'L', 55, 6, &ExitInfoRecord::attribute1, 2},  {'M', 55, 7, &ExitInfoRecord::attribute1, 0},
      {'E', 22, 8, &ExitInfoRecord::attribute1, 4},  {'F', 22, 9, &ExitInfoRecord::attribute1, 5},
      {'G', 22, 10, &ExitInfoRecord::attribute1, 6}, {'H', 22, 11, &ExitInfoRecord::attribute1, 7},
      {'N', 55, 8, &ExitInfoRecord::attribute2, 1},  {'O', 55, 9, &ExitInfoRecord::attribute2, 3},
      {'P', 55, 10, &ExitInfoRecord::attribute2, 2}, {'Q', 55, 11, &ExitInfoRecord::attribute2, 0},
  };

  // Bit 0 is the leftmost character: 0x05 gives X-X-----.
  static std::string FlagText(std::uint8_t set) {
    std::string text;
    for (int bit = 0; bit < 8; ++bit) text += (set >> bit & 1) != 0 ? 'X' : '-';
    return text;
  }

  std::string* Address(char key) {
    // Null for other keys; DrawSecondValues may follow the pointer untested because it asks for 1
    // to 3 only.
    switch (key) {
      case '1':
        return &texts_.address1;
      case '2':
        return &texts_.address2;
      case '3':
        return &texts_.address3;
      default:
        return nullptr;
    }
  }

  void DrawSecondValues() {
    Value(17, 2, record_.userName.str(), 24);
    for (int i = 0; i < 4; ++i) Value(17, 4 + i, FlagText(record_.flagSets[static_cast<std::size_t>(i)]), 8);
    for (const Toggle& t : kToggles)
      Value(t.x, t.row, ((record_.*t.attribute >> t.bit) & 1) != 0 ? "YES" : "NO ", 3);
    Value(13, 12, record_.sex == 1 ? "Male  " : record_.sex == 2 ? "Female" : "It    ", 6);
    for (int i = 0; i < 3; ++i) Value(13, 14 + i, *Address(static_cast<char>('1' + i)), 64);
  }

  void SecondScreen() {
    DrawSecond();
    for (;;) {
      DrawSecondValues();
      Prompt(" Make A Choice [ESC to Abort]: ");
      const std::uint8_t key = ReadKey();
      if (key == kEscape) return;
      EditSecond(static_cast<char>(key));
    }
  }

  void EditSecond(char key) {
    if (key >= 'A' && key <= 'D') {
      // The letter gives both the flag set and its row: C is set 2 on row 6.
      auto& set = record_.flagSets[static_cast<std::size_t>(key - 'A')];
      std::string text = FlagText(set);
      EditText(17, 4 + (key - 'A'), text, 8);
      // Rebuilt from nothing: only a capital X sets a bit, and places missing from a short text
      // count as clear, so XX gives 3.
      set = 0;
      for (std::size_t bit = 0; bit < 8 && bit < text.size(); ++bit) {
        if (text[bit] == 'X') set = static_cast<std::uint8_t>(set | (1u << bit));
      }
      changed_ = true;
      return;
    }
    for (const Toggle& t : kToggles) {
      if (t.key != key) continue;
      // Flips this bit and leaves the other seven alone: 0x0A with bit 3 becomes 0x02.
      record_.*t.attribute = static_cast<std::uint8_t>(record_.*t.attribute ^ (1u << t.bit));
      changed_ = true;
      return;
    }
    if (key == 'I') {
      // 1 becomes 2, and any other value becomes 1, so a record with neither settles after one
      // key.
      record_.sex = record_.sex == 1 ? 2 : 1;
      changed_ = true;
      return;
    }
    if (std::string* address = Address(key)) {
      EditText(13, 14 + (key - '1'), *address, 64);
      if (address->size() > 50) address->resize(50);
      changed_ = true;
    }
  }

  DoorContext& door_;
  platform::Screen& screen_;
  // Has to stay declared above texts_, which is built from it: members are set up in the order
  // they are declared.
  ExitInfoRecord record_;
  Texts texts_;
  std::vector<MainField> main_fields_;
  // Says that a field was edited, not that its value differs.
  bool changed_ = false;
};

// The save question in its box; true for Y.
bool SaveWanted(DoorContext& door) {
  auto& screen = door.host.screen;
  const std::string title =
      "      " + door.state.programName.str() + " v" + door.state.version.str() + "      ";
  DrawShadow(screen, 29, 13, 54, 15);
  screen.PutText(27, 12, std::string(26, ' '), kPromptAttr);
  screen.PutText(27, 13, std::string(26, ' '), kPromptAttr);
  screen.PutText(27, 14, std::string(26, ' '), kPromptAttr);
  screen.PutText(27, 12, title.substr(0, 26), kLabelAttr);
  screen.PutText(27, 13, "    User Profile Editor   ", kValueAttr);
  const std::string question = "      Save Changes? : ";
  screen.PutText(27, 14, question, kPromptAttr);
  screen.GotoXY(27 + static_cast<int>(question.size()), 14);
  // One key decides; anything but Y in either case counts as no, extended keys too.
  const platform::KeyEvent key = NextSysopKey(door);
  return !key.extended && (key.code == 'Y' || key.code == 'y');
}

// The edited record over the file's first record: only the bytes of what
// changed differ from the file as read, and the file keeps its size.
void WriteBack(platform::File& file, std::span<const std::uint8_t> as_read, const ExitInfoRecord& original,
               const ExitInfoRecord& edited) {
  // Both records go through the same writer, so where it would not reproduce the file's own bytes,
  // both sides agree and the file's byte stays.
  const auto before = WriteExitInfoBytes(original);
  const auto after = WriteExitInfoBytes(edited);
  std::vector<std::uint8_t> block(as_read.begin(), as_read.end());
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (after[i] != before[i]) block[i] = after[i];
  }
  // The read left the position behind the record, so writing starts by going back to 0.
  file.Seek(0);
  file.Write(block);
}

}  // namespace

std::uint8_t RunUserEditor(DoorContext& door) {
  const auto& state = door.state;
  // A result of 0 leaves the chat as it is; these tests come before the notice, so a refusal shows
  // nothing.
  if (state.localMode || !state.raMode) return 0;
  const std::string path = state.dropDirectory + "ExitInfo.BBS";
  auto& files = door.host.files;
  if (!files.Exists(path)) return 0;

  auto& screen = door.host.screen;
  // The notice area's width: columns 2 to 38 in the vertical layout, 1 to 78 in the split one.
  const std::size_t notice_width = state.verticalLayout ? 37 : 78;
  // Goes out before remote output is turned off, so the caller can see it as well.
  WriteSysopNotice(door, ExpandTextCodes(door.config.userEditorString.str(), door), notice_width);

  platform::File file = files.Open(path, platform::OpenMode::kReadWrite);
  std::vector<std::uint8_t> as_read(kExitInfoSize);
  // Shortened to the bytes the file really gave, which is also the length WriteBack writes.
  as_read.resize(file.Read(as_read));
  const ExitInfoRecord original = ReadExitInfo(as_read);

  auto& io = door.io.state;
  const bool remote_output = io.remoteOutput;
  io.remoteOutput = false;
  Bleep(door.host.speaker, door.host.clock, door.config);

  UserEditor editor(door, original);
  editor.Run();
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  if (editor.changed() && SaveWanted(door)) {
    WriteBack(file, as_read, original, editor.record());
    door.state.caller.location = editor.record().location.str();
    // Later writes of the door's own copy must not put the old user fields back.
    if (door.exitInfo.is_open()) door.exitInfo.Reread();
  }
  io.remoteOutput = remote_output;
  screen.SetTextAttr(7);
  screen.ClrScr();
  return kRedrawChat;
}

}  // namespace vel::door
