#pragma once
// A door at the start of a chat on the test host: a remote caller (or a
// local run), the default configuration with caller colours of their own, a
// few macros, and a run of the chat until it ends the call or the script of
// keys and caller bytes is used up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/OpenDoor.h"
#include "door/chat/ChatFlow.h"
#include "door/startup/StartUp.h"
#include "platform/testing/TestWaiter.h"
#include "tests/support/CallerTerminal.h"

namespace vel::door::testing {

inline MacroEntry ChatMacro(std::string_view keyword, std::string_view replacement, std::uint8_t colour,
                            std::int32_t creator = kCreatorAllUsers) {
  MacroEntry e = NewMacroEntry(colour);
  e.keyword = keyword;
  e.replacement = replacement;
  e.creator = creator;
  return e;
}

class ChatRun {
 public:
  explicit ChatRun(OpenDoor::Line line = OpenDoor::Line::kRemote) : d(line) {
    auto& c = d.door.config;
    c.colourUsrPunctuation = 12;
    c.colourUsrNumbers = 13;
    c.colourUsrUpperCase = 14;
    c.colourUsrLowerCase = 10;
    c.colourUsrHighBit = 5;
    c.chatInTopWindow = true;
    c.greetingString = "";
    auto& state = d.door.state;
    state.sysopChatName = "The SysOp";
    d.door.minuteCounted = "12:00";
    state.macros = {ChatMacro("BRB", "be right back", 14), ChatMacro("RW", "|04Red|15White", 3)};
    state.macros.resize(kMacroSlots);
    state.macrosLoaded = true;
    d.t.waiter().set_budget_ms(5000);
  }

  // The chat's exit code, or -1 when it still waited for a key as the script ended.
  int RunChat() {
    AssignChatColours(d.door);
    try {
      return d.ExitCodeOf([this] { vel::door::RunChat(d.door, memory); });
    } catch (const platform::testing::ScriptExhausted&) {
      return -1;
    }
  }

  // The caller's terminal fed with everything the door sent.
  vel::door::testing::CallerTerminal CallerScreen() {
    vel::door::testing::CallerTerminal caller;
    caller.Receive(d.t.caller().transmitted());
    return caller;
  }
  void ExpectCallerSeesTheChat() { vel::door::testing::ExpectSameScreens(d.t.screen(), CallerScreen(), 24); }
  // The same, and a blank's background too (a blank on blue is seen).
  void ExpectCallerSeesEveryCell() {
    ExpectCallerSeesTheChat();
    const auto caller = CallerScreen();
    for (int y = 1; y <= 24; ++y) {
      for (int x = 1; x <= platform::kScreenWidth; ++x) {
        SCOPED_TRACE("column " + std::to_string(x) + ", line " + std::to_string(y));
        ASSERT_EQ(caller.Attribute(x, y) & 0x70, Attr(x, y) & 0x70);
      }
    }
  }

  std::string Row(int y) { return d.t.screen().RowText(y); }
  std::string Cells(int y, int from, int length) {
    return Row(y).substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(length));
  }
  std::uint8_t Attr(int x, int y) { return d.t.screen().At(x, y).attr; }

  platform::testing::ScriptedKeyboard& keys() { return d.t.keyboard(); }
  platform::testing::TestCommPort& caller() { return d.t.caller(); }

  OpenDoor d;
  // What the chat kept from one layout to the next.
  chat::ChatMemory memory;
};

class ChatTest : public ::testing::Test, public ChatRun {};

}  // namespace vel::door::testing
