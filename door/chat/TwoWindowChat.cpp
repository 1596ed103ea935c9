#include "door/chat/TwoWindowChat.h"

#include <array>
#include <optional>
#include <string>

#include "common/AsciiText.h"
#include "common/NameChecksum.h"
#include "door/base/CallEnds.h"
#include "door/base/DoorContext.h"
#include "door/base/StatusBar.h"
#include "door/base/TextCodes.h"
#include "door/chat/ChatScreens.h"
#include "door/chat/ChatTranscript.h"
#include "door/chat/ChatWait.h"
#include "door/chat/ChatWindow.h"
#include "door/chat/DoorCanvas.h"
#include "door/chat/EndChat.h"
#include "door/chat/HelpWindow.h"
#include "door/chat/MacroListing.h"
#include "door/tools/SysopTools.h"
#include "platform/Keyboard.h"

namespace vel::door::chat {
namespace {

using namespace platform::key;
namespace scan = platform::scan;

constexpr std::uint8_t kCtrlL = 12;
constexpr std::uint8_t kCtrlU = 21;
constexpr std::uint8_t kCtrlW = 23;
constexpr std::uint8_t kGreyKeyPrefix = 224;
constexpr std::size_t kSplitGreetingLength = 79;
constexpr std::size_t kSplitHelpLength = 40;
constexpr std::size_t kVerticalHelpLength = 37;

bool IsFilteredControl(std::uint8_t key) {
  return (key >= 1 && key <= 6) || (key >= 9 && key <= 11) || (key >= 14 && key <= 17) || key == 20 ||
         key == 22 || (key >= 24 && key <= 26);
}

// ENTER, the blank and the ASCII punctuation in 33 to 47 and 58 to 64 end a word. Codes 91 to 96
// do not, so "[" or "_" leaves a macro keyword unexpanded.
bool EndsAWord(std::uint8_t key) {
  return key == kEnter || key == ' ' || (key >= 33 && key <= 47) || (key >= 58 && key <= 64);
}

ColourSet SysColours(const ConfigRecord& c) {
  const auto v = [](std::int16_t colour) { return static_cast<std::uint8_t>(colour); };
  return ColourSet{{v(c.colourSysPunctuation), v(c.colourSysNumbers), v(c.colourSysUpperCase),
                    v(c.colourSysLowerCase), v(c.colourSysHighBit)}};
}

ColourSet UsrColours(const ConfigRecord& c) {
  const auto v = [](std::int16_t colour) { return static_cast<std::uint8_t>(colour); };
  return ColourSet{{v(c.colourUsrPunctuation), v(c.colourUsrNumbers), v(c.colourUsrUpperCase),
                    v(c.colourUsrLowerCase), v(c.colourUsrHighBit)}};
}

// Each completed line of either window into the transcript, with the time
// it completed and whose window it is.
class TranscriptListener final : public LineListener {
 public:
  TranscriptListener(ChatTranscript& transcript, const platform::Clock& clock, const int& sysop_window)
      : transcript_(transcript), clock_(clock), sysop_window_(sysop_window) {}
  void LineCompleted(int window, std::string_view shown) override {
    transcript_.LineCompleted(window == sysop_window_ ? Speaker::kSysop : Speaker::kCaller, shown,
                              clock_.Now());
  }

 private:
  ChatTranscript& transcript_;
  const platform::Clock& clock_;
  const int& sysop_window_;
};

class TwoWindowChat {
 public:
  TwoWindowChat(DoorContext& door, ChatLayout layout, ChatMemory& memory, ChatTranscript* transcript)
      : door_(door),
        state_(door.state),
        memory_(memory),
        split_(layout == ChatLayout::kSplit),
        canvas_(door.io),
        macros_(door.state.macros, door.state.macrosLoaded,
                [&door](std::string_view text) { return ExpandTextCodes(text, door); }),
        listener_(transcript
                      ? std::optional<TranscriptListener>(std::in_place, *transcript, door.host.clock, sysop_)
                      : std::nullopt),
        pen_{canvas_, shared_, macros_, listener_ ? &*listener_ : nullptr},
        first_(0, split_ ? SplitTopShape() : VerticalLeftShape(),
               split_ ? door.state.topColours : SysColours(door.config), pen_),
        second_(1, split_ ? SplitBottomShape() : VerticalRightShape(),
                split_ ? door.state.bottomColours : UsrColours(door.config), pen_),
        sysop_(split_ && door.state.topOwner != WindowOwner::kSysop ? 1 : 0) {}

  TwoWindowChat(const TwoWindowChat&) = delete;
  TwoWindowChat& operator=(const TwoWindowChat&) = delete;

  ChatLayout Run() {
    state_.verticalLayout = !split_;
    state_.splitLayout = split_;
    PlaceGreeting();
    while (true) {
      Draw();
      while (!asked_for_ && !InnerLoopEnds()) Pass();
      if (asked_for_) return *asked_for_;
      if (SysopKey() == kEscape && !switched_) {
        CompleteLines();
        CloseTwoWindowChat(door_);
      }
      last_key_ = {' ', ' '};
    }
  }

 private:
  ChatWindow& Window(int id) { return id == 0 ? first_ : second_; }
  // The chat ends: what each side has typed on its last line counts too.
  void CompleteLines() {
    first_.CompleteLine();
    second_.CompleteLine();
  }
  std::uint8_t& KeyVariable(int id) { return last_key_[static_cast<std::size_t>(id)]; }
  std::uint8_t SysopKey() { return KeyVariable(sysop_); }
  ChatWindow& Active() { return Window(switched_ ? 1 - sysop_ : sysop_); }
  TypingMode Typing() const { return switched_ ? TypingMode::kSwitched : TypingMode::kNormal; }
  ChatView View() const {
    return {
        .typing = Typing(), .middleBarKeys = memory_.middleBarKeys, .screenFile = memory_.screenFileInUse};
  }

  bool InnerLoopEnds() {
    return last_key_[0] == kRedrawChat || last_key_[1] == kRedrawChat ||
           (SysopKey() == kEscape && !switched_);
  }

  void PlaceGreeting() {
    const auto& config = door_.config;
    const bool forced = state_.forcedChat;
    const bool wanted = (!memory_.greetingShown && !config.greetingString.empty() && !forced) ||
                        (forced && config.forceGreeting);
    if (!wanted) return;
    Window(sysop_).PlaceFirstLine(
        config.greetingString.str(),
        split_ ? kSplitGreetingLength : static_cast<std::size_t>(first_.shape().textWidth()));
    memory_.greetingShown = true;
  }

  // The picture both people see, from scratch: frame or screen file, names, stored lines.
  void Draw() {
    door_.io.FlushOutput();
    canvas_.Forget();
    shared_.lastWindow = -1;
    const std::string screen_file = state_.configDir + (split_ ? "HorizCht.ANS" : "VertCht.ANS");
    memory_.screenFileInUse = door_.host.files.Exists(screen_file);
    if (memory_.screenFileInUse) {
      auto& screen = door_.host.screen;
      door_.io.SetColour(kWhite);
      door_.io.ClearScreen();
      screen.SetWindowKeepCursor(1, 1, platform::kScreenWidth, platform::kScreenHeight - 1);
      door_.io.ShowFile(screen_file);
      screen.SetWindowKeepCursor(1, 1, platform::kScreenWidth, platform::kScreenHeight);
      DrawStatusBar(door_, Typing(), BarUnder::kChatScreenFile);
      if (split_ && door_.config.displayClockTimer) ShowClockAndTimer(door_);
    } else {
      DrawStatusBar(door_, Typing());
      DrawTitle(door_);
      if (split_) {
        DrawSplitBorders(door_);
        DrawMiddleBar(door_, memory_.middleBarKeys);
      } else {
        DrawVerticalFrame(door_);
      }
    }
    DrawNames();
    canvas_.Forget();
    first_.Redraw();
    second_.Redraw();
    Active().PlaceCursor();
    Active().RestoreColour();
  }

  void DrawNames() {
    const auto& config = door_.config;
    for (int id : {0, 1}) {
      const bool sysop = id == sysop_;
      // In the split screen the names stand in rows 2 and 14 around column 39; in the vertical
      // layout both are in row 2, around columns 19 and 59.
      const int row = split_ ? (id == 0 ? 2 : 14) : 2;
      const int centre = split_ ? 39 : (id == 0 ? 19 : 59);
      DrawOwnerName(door_, row, centre, sysop ? state_.sysopChatName.str() : state_.caller.fullName.str(),
                    sysop ? config.colourSysopName : config.colourUserName);
    }
  }

  MacroRights RightsOf(int id) const {
    const auto& caller = state_.caller;
    return MacroRights{.sysopWindow = id == sysop_,
                       .callerPrivileged = caller.securityLevel >= door_.config.emergencySecurity,
                       .localMode = state_.localMode && split_,
                       .callerChecksum = NameChecksum(UpperCaseAscii(caller.fullName.str()))};
  }

  // The window a key goes to: the SysOp's keys to his window, the caller's
  // to the caller's; in switched mode the SysOp types into the caller's
  // window and the caller's bytes are thrown away (none).
  std::optional<int> WindowFor(const platform::KeyEvent& key) const {
    const bool local = key.side == platform::KeySide::kLocal;
    if (switched_) return local ? std::optional<int>(1 - sysop_) : std::nullopt;
    return local ? sysop_ : 1 - sysop_;
  }

  // False for a key the window does not see: the grey keys' prefix and the
  // byte after it, and an extended key in the caller's column.
  bool Passes(int id, const platform::KeyEvent& key) {
    const bool local = key.side == platform::KeySide::kLocal;
    if (drop_next_any_ || (drop_next_local_ && local)) {
      drop_next_any_ = false;
      drop_next_local_ = false;
      return false;
    }
    const bool callers_column = !split_ && id != sysop_;
    if (key.extended) return !callers_column;
    if (key.code != kGreyKeyPrefix) return true;
    if (split_ || callers_column) {
      drop_next_any_ = true;
    } else {
      drop_next_local_ = true;
    }
    return false;
  }

  void Pass() {
    const ChatKey got = ChatWait(door_, doorio::Listen::kBothSides, View());
    if (got.ticked) {
      canvas_.Forget();
      shared_.lastWindow = -1;
    }
    CheckCarrier(door_);
    const std::optional<int> id = WindowFor(got.key);
    if (id && Passes(*id, got.key)) Handle(*id, got.key);
  }

  void Handle(int id, const platform::KeyEvent& key) {
    ChatWindow& window = Window(id);
    const bool own = id == sysop_;
    // An extended key is no character: the window sees it as 0. The
    // Backspace key of most of today's terminals sends DEL.
    std::uint8_t code = key.extended ? 0 : key.code;
    if (code == kDelete) code = kBackspace;
    std::uint8_t& variable = KeyVariable(id);
    variable = code;
    if (!own && code == kEscape) {
      if (CallerMayEscape(door_)) CompleteLines();
      CallerEscape(door_, variable, Typing());
      return;
    }
    if (macros_.loaded() && EndsAWord(code)) window.ExpandMacro(RightsOf(id));
    if (code == kEnter) window.LineEnd();
    if (code == kCtrlW) {
      window.Clear();
    } else {
      window.CarryOverIfFull();
    }
    if (code == 0) {
      if (key.extended && own && !switched_) SysopCommand(key.code, key.source);
      return;
    }
    if (IsFilteredControl(code)) return;
    window.ColourFor(code);
    if (code == kCtrlS) {
      if (key.side == platform::KeySide::kLocal) ToggleSwitch();
      return;
    }
    const bool ctrl_u_typed = !split_ && code == kCtrlU;
    const bool special = code == kBackspace || code == kCtrlL || code == kEnter || code == kRedrawChat ||
                         code == kCtrlU || code == kCtrlW || code == kEscape;
    if (!special || ctrl_u_typed) {
      window.Type(code);
      if (code == kBell) RingCallerBell(door_);
      return;
    }
    switch (code) {
      case kCtrlU:
        ToggleMiddleBar();
        break;
      case kBackspace:
        window.Backspace();
        break;
      case kCtrlL:
        last_key_.fill(RunMacroListing(door_, View()));
        break;
      default:
        break;
    }
  }

  void ToggleSwitch() {
    switched_ = !switched_;
    DrawStatusBarRow(door_, Typing());
    Active().PlaceCursor();
    Active().RestoreColour();
  }

  void ToggleMiddleBar() {
    if (memory_.screenFileInUse) return;
    memory_.middleBarKeys = !memory_.middleBarKeys;
    DrawMiddleBar(door_, memory_.middleBarKeys);
    canvas_.Forget();
    door_.io.SetBackground(0);
    ChatWindow& sysop = Window(sysop_);
    sysop.RestoreColour();
    first_.PlaceCursor();
  }

  void WriteHelpLine() {
    // Text codes are expanded before the cut, so the limit of 40 or 37 characters applies to the
    // text as shown.
    const std::string help = ExpandTextCodes(door_.config.sysopHelpString.str(), door_)
                                 .substr(0, split_ ? kSplitHelpLength : kVerticalHelpLength);
    const int row = first_.row() >= first_.shape().lastRow ? first_.shape().lastRow : first_.row() + 1;
    first_.WriteAt(first_.shape().firstColumn, row, help);
  }

  // result: kRedrawChat for the chat to draw its screen again, else 0.
  void AfterTool(std::uint8_t result) {
    last_key_ = {result, result};
    canvas_.Forget();
    shared_.lastWindow = -1;
  }

  // typed_at: where the SysOp pressed the key; a program it starts runs there.
  void SysopCommand(std::uint8_t scan_code, platform::KeySource typed_at) {
    switch (scan_code) {
      case scan::kF1:
        WriteHelpLine();
        RunHelpWindow(door_);
        AfterTool(kRedrawChat);
        break;
      case scan::AltLetter('B'):
        LockOutCaller(door_);
      case scan::AltLetter('E'):
        if (state_.raMode) AfterTool(EditCallerRecord(door_));
        break;
      case scan::AltLetter('G'):
        CaptureChat(door_, split_, {first_.ShownLines(), second_.ShownLines()});
        canvas_.Forget();
        break;
      case scan::AltLetter('H'):
        HangUpCaller(door_);
      case scan::AltLetter('J'):
        AfterTool(DropToDos(door_, typed_at));
        break;
      case scan::AltLetter('L'):
        LineNoise(door_);
        canvas_.Forget();
        break;
      case scan::AltLetter('T'):
        AfterTool(ViewTextFile(door_));
        break;
      case scan::AltLetter('X'):
        ThankYouExit(door_);
      case scan::kAltF2:
      case scan::kAltF3:
        if ((scan_code == scan::kAltF3) == split_)
          asked_for_ = split_ ? ChatLayout::kVertical : ChatLayout::kSplit;
        break;
      default:
        break;
    }
  }

  DoorContext& door_;
  SessionState& state_;
  ChatMemory& memory_;
  bool split_;
  DoorCanvas canvas_;
  SharedClass shared_;
  MacroBook macros_;
  std::optional<TranscriptListener> listener_;
  ChatPen pen_;
  ChatWindow first_;
  ChatWindow second_;
  int sysop_;
  bool drop_next_any_ = false;
  bool drop_next_local_ = false;
  // The key variables, one a window: its last key, or a tool's result.
  std::array<std::uint8_t, 2> last_key_{};
  bool switched_ = false;                // the SysOp types into the caller's window
  std::optional<ChatLayout> asked_for_;  // the other layout, once the SysOp asks for it
};

}  // namespace

ChatLayout RunTwoWindowChat(DoorContext& door, ChatLayout layout, ChatMemory& memory,
                            ChatTranscript* transcript) {
  return TwoWindowChat(door, layout, memory, transcript).Run();
}

}  // namespace vel::door::chat
