/*
 * Runs a chat as one stream of text: a key from either side picks a local colour, is noted for the
 * transcript and is then echoed to both screens. Each side has its own buffer of text typed since
 * its last line end, while the screen and its current attribute are shared. Run opens the screen,
 * loops over events from DoorIo and, once the SysOp presses ESC, hands over unfinished lines, says
 * goodbye and goes on to EndChat. It does not return.
 */
#include "door/chat/LineChat.h"

#include <string>

#include "door/base/CallEnds.h"
#include "door/base/DoorContext.h"
#include "door/base/IdleGuard.h"
#include "door/base/StatusBar.h"
#include "door/chat/ChatScreens.h"
#include "door/chat/ChatTranscript.h"
#include "door/chat/EndChat.h"
#include "platform/Keyboard.h"

namespace vel::door::chat {
namespace {

using namespace platform::key;

constexpr std::int64_t kClosingShownMs = 700;
constexpr int kTextRows = 23;
// Back over the character, blank it, and back again, so the cursor ends where the character stood.
constexpr std::string_view kErase = "\b \b";
// A side's text counts as a line of the transcript at this length, where the
// caller's terminal wraps it.
constexpr std::size_t kTranscriptLineWidth = 79;

bool IsFilteredControl(std::uint8_t key) {
  // Backspace (8), Enter (13) and ESC (27) lie in the gaps between these ranges, because the key
  // handlers need them.
  return (key >= 1 && key <= 6) || (key >= 9 && key <= 11) || (key >= 14 && key <= 17) || key == 20 ||
         key == 22 || (key >= 24 && key <= 26);
}

// The line chat's own classes: 48-64 count as numbers, 65-96 as upper case
// and 97-126 as lower case. -1: the colour stays.
int LineClassIndex(std::uint8_t key) {
  if (key >= 33 && key <= 47) return 0;
  if (key >= 48 && key <= 64) return 1;
  if (key >= 65 && key <= 96) return 2;
  if (key >= 97 && key <= 126) return 3;
  if (key >= 128 && key <= 254) return 4;
  // Space, the control characters, 127 and 255 end here, so a blank between two words changes no
  // colour.
  return -1;
}

class LineChat {
 public:
  LineChat(DoorContext& door, ChatTranscript* transcript)
      : door_(door), screen_(door.host.screen), port_(door.state.caller.commPort), transcript_(transcript) {
    const auto& c = door.config;
    // The order must match the indexes LineClassIndex returns: punctuation 0, numbers 1, upper
    // case 2, lower case 3, high bit 4.
    sys_ = {c.colourSysPunctuation, c.colourSysNumbers, c.colourSysUpperCase, c.colourSysLowerCase,
            c.colourSysHighBit};
    usr_ = {c.colourUsrPunctuation, c.colourUsrNumbers, c.colourUsrUpperCase, c.colourUsrLowerCase,
            c.colourUsrHighBit};
  }

  [[noreturn]] void Run() {
    Open();
    while (true) {
      CheckCarrier(door_);
      const doorio::DoorEvent event =
          door_.io.Next(doorio::Listen::kBothSides, IdleDeadline(door_, doorio::DoorIo::kNoDeadline));
      if (event.kind == doorio::DoorEvent::Kind::kEnd) EndCarrierLost(door_);
      // This runs after each wait, also one that brought no key, and is told which of the two it
      // was.
      AfterIdleWait(door_, event.is_key(), TypingMode::kNormal);
      if (!event.is_key()) continue;
      if (event.key.side == platform::KeySide::kRemote) {
        CallerKey(event.key.code);
      } else if (SysopKey(event.key)) {
        break;
      }
    }
    // Text not yet closed by Enter would otherwise be missing from the transcript.
    Complete(Speaker::kSysop);
    Complete(Speaker::kCaller);
    Both("\r\n\r\n");
    screen_.SetTextAttr(kLightBlue);
    constexpr std::string_view kClosing = "The SysOp has terminated chat mode";
    screen_.Write(kClosing);
    Remote(std::string(kClosing) + "\r\n");
    door_.host.clock.SleepMs(kClosingShownMs);
    // The chat's 23-row window is given up before EndChat draws the status bar.
    screen_.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
    EndChat(door_, TypingMode::kNormal);
  }

 private:
  // The caller's text goes straight to the port. SetTextAttr changes the local screen only, so no
  // colour goes out with it.
  void Remote(std::string_view text) { door_.io.PortSendText(port_, text); }
  void Both(std::string_view text) {
    screen_.Write(text);
    Remote(text);
  }

  void Open() {
    // Input is purged before the chat opens, so keys typed earlier do not turn up as chat text.
    door_.io.FlushOutput();
    door_.io.PurgeInput();
    Remote("\f");
    DrawStatusBar(door_, TypingMode::kNormal);
    // The chat scrolls inside rows 1 to 23 and leaves the rows below alone.
    screen_.Window(1, 1, platform::kScreenWidth, kTextRows);
    const auto& state = door_.state;
    Both("\r\n\r\n");
    screen_.SetTextAttr(kLightBlue);
    Both(state.programName.str() + " v" + state.version.str() + "  " + state.sysopChatName.str() +
         " Is Here To Chat : ");
    Both("\r\n\r\n");
    screen_.SetTextAttr(kWhite);
  }

  // What each side has typed since its last line end, for the transcript.
  std::string& Typed(Speaker speaker) { return speaker == Speaker::kSysop ? sysop_typed_ : caller_typed_; }
  void Complete(Speaker speaker) {
    std::string& typed = Typed(speaker);
    // An empty line is not recorded. The buffer is cleared even without a transcript, so it cannot
    // grow through the chat.
    if (transcript_ != nullptr && !typed.empty())
      transcript_->LineCompleted(speaker, typed, door_.host.clock.Now());
    typed.clear();
  }
  void Note(Speaker speaker, std::uint8_t key) {
    std::string& typed = Typed(speaker);
    // The SysOp's ESC erases on screen as it ends the chat; the caller's is text.
    if (key == kBackspace || (key == kEscape && speaker == Speaker::kSysop)) {
      // Backspace reaches no further than the current line: after Enter, or after the 79th
      // character has closed a line, the buffer is empty and there is nothing to take back.
      if (!typed.empty()) typed.pop_back();
    } else if (key == kEnter) {
      Complete(speaker);
    } else {
      typed += static_cast<char>(key);
      // Of 80 characters typed without Enter, the first 79 become one line and the 80th starts the
      // next.
      if (typed.size() >= kTranscriptLineWidth) Complete(speaker);
    }
  }

  // Both sides write on the same local screen, so the colour is chosen again for each key before
  // its echo. The mask keeps the foreground part of the configured value.
  void SetClassColour(std::uint8_t key, const std::array<std::int16_t, 5>& colours) {
    const int index = LineClassIndex(key);
    if (index >= 0)
      screen_.SetTextAttr(static_cast<std::uint8_t>(colours[static_cast<std::size_t>(index)] & 0x0F));
  }

  void CallerKey(std::uint8_t key) {
    // The Backspace key of most of today's terminals sends DEL.
    if (key == kDelete) key = kBackspace;
    // DEL has already become Backspace by now. A caller's ESC passes this test and is echoed like
    // text; it does not end this chat.
    if (key == 0 || IsFilteredControl(key)) return;
    SetClassColour(key, usr_);
    Note(Speaker::kCaller, key);
    if (key == kBackspace) {
      Both(kErase);
    } else if (key == kEnter) {
      Both("\r\n");
    } else {
      Both(std::string(1, static_cast<char>(key)));
    }
  }

  // True on ESC.
  bool SysopKey(const platform::KeyEvent& event) {
    // Extended keys are commands: they are neither echoed nor noted, and the chat goes on after
    // those that return.
    if (event.extended) {
      switch (event.code) {
        case platform::scan::AltLetter('B'):
          LockOutCaller(door_);
        case platform::scan::AltLetter('H'):
          HangUpCaller(door_);
        case platform::scan::AltLetter('L'):
          LineNoise(door_);
          break;
        case platform::scan::AltLetter('X'):
          ThankYouExit(door_);
        default:
          break;
      }
      return false;
    }
    std::uint8_t key = event.code;
    if (key == kDelete) key = kBackspace;
    if (IsFilteredControl(key)) return false;
    SetClassColour(key, sys_);
    Note(Speaker::kSysop, key);
    // ESC rubs out the character before the cursor on both screens, as Note does in the buffer,
    // and the true result then makes Run close the chat.
    if (key == kBackspace || key == kEscape) {
      Both(kErase);
    } else if (key == kEnter) {
      Both("\r\n");
    } else {
      Both(std::string(1, static_cast<char>(key)));
    }
    return key == kEscape;
  }

  DoorContext& door_;
  platform::Screen& screen_;
  int port_;
  ChatTranscript* transcript_;
  std::string sysop_typed_;
  std::string caller_typed_;
  std::array<std::int16_t, 5> sys_{};
  std::array<std::int16_t, 5> usr_{};
};

}  // namespace

void RunLineChat(DoorContext& door, ChatTranscript* transcript) { LineChat(door, transcript).Run(); }

}  // namespace vel::door::chat
