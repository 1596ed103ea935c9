// The split-screen chat through the test host: what both people see, the
// keys of each side, and the ways out.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/NameChecksum.h"
#include "door/DoorScenario.h"
#include "door/chat/ChatFixture.h"
#include "platform/testing/RecordingRenderer.h"

namespace vel::door::testing {
namespace {

class SplitChatTest : public ChatTest {};

TEST_F(SplitChatTest, BothScreensAgreeAfterTypingWrapCarryOverBackspaceMacroAndRedraw) {
  keys().Type("Hello John, brb ");
  caller().Send("Hi SysOp! ");
  d.t.Pause(100);
  // "Hello John, be right back " fills 26 columns, the 50 letters and a space bring it to 77, and
  // the run of b would pass column 78. The whole word therefore moves to row 4.
  keys().Type(std::string(50, 'a') + " " + std::string(20, 'b') + " wrapped");
  std::string lines = "\r";
  for (int i = 1; i <= 7; ++i) lines += "line " + std::to_string(i) + "\r";
  caller().Send(lines + std::string(70, 'c') + " past the edge");
  d.t.Pause(100);
  keys().Type("\r\b!");
  d.t.Pause(100);
  // Key 18 is CTRL-R, the redraw. Text typed after it must go on at the same place as before.
  keys().Key(18);
  d.t.Pause(100);
  // The full stop ends the word RW just as a space would, so the macro expands and the stop is
  // kept behind it.
  keys().Type("after redraw RW.");
  ASSERT_EQ(RunChat(), -1);

  EXPECT_EQ(Cells(3, 1, 27), "Hello John, be right back a");
  // Attr takes the column first and the row second, while Cells takes the row first. "Hello John,
  // " is 12 characters long, so column 13 is the start of the replacement in its own colour.
  EXPECT_EQ(Attr(13, 3), 14);
  // Enter and a backspace went back behind "wrapped"; the text goes on there.
  EXPECT_EQ(Cells(4, 1, 52), std::string(20, 'b') + " wrapped!after redraw RedWhite. ");
  // The text before the macro takes 42 columns. "Red" stands in columns 43 to 45 in colour 4, and
  // "White" starts at 46 in colour 15.
  EXPECT_EQ(Attr(43, 4), 4);
  EXPECT_EQ(Attr(46, 4), 15);
  // The caller's window carried its last three lines over; the word that
  // ran past column 78 went on the row below them.
  EXPECT_EQ(Cells(15, 1, 8), "line 6  ");
  EXPECT_EQ(Cells(16, 1, 8), "line 7  ");
  EXPECT_EQ(Cells(17, 1, 77), std::string(70, 'c') + " past  ");
  EXPECT_EQ(Cells(18, 1, 10), "the edge  ");
  // The rows below the carried lines must be blank, with nothing left of the earlier full window.
  EXPECT_EQ(Cells(19, 1, 10), std::string(10, ' '));
  EXPECT_EQ(Attr(1, 18), 10);
  ExpectCallerSeesTheChat();
}

// Long typing on both sides at once, with every class, backspaces, macros,
// line ends, word wraps and carry-overs of both windows, in either layout:
// wherever it stops, the caller's terminal shows every cell as the local
// screen does.
TEST(ChatCallerScreenTest, LongMixedTypingOnBothSidesLooksTheSameOnTheCallersScreen) {
  std::string caller_text, sysop_text;
  for (int line = 0; line < 14; ++line) {
    caller_text += "Well, I think the 3 of us could MEET at 8:30 tomorrow? Sure thing \xe1 typo\b\b\bxt ";
    sysop_text +=
        "hi there, brb i wanted to ask whether my upload went\r\b through before RW the board went down. ";
  }
  // Each repeated caller line is 78 characters, 1092 in all, so the cut at 1000 ends before this
  // word and only the full length reaches it. Its 77 characters cannot fit in a column of the
  // vertical layout, so it must be broken without a space.
  caller_text += "uploadedandthenwaitedforthelongestwordeverseenonthisboardsincethedayitopened!";
  for (const bool vertical : {false, true}) {
    // The cuts stop the run in different states of the windows. The SysOp's text is longer than
    // the caller's, so every cut is within range for both.
    for (const std::size_t cut :
         {std::size_t{200}, std::size_t{700}, std::size_t{1000}, caller_text.size()}) {
      SCOPED_TRACE(std::string(vertical ? "vertical" : "split") + ", after " + std::to_string(cut) +
                   " characters");
      ChatRun run;
      run.d.door.state.verticalLayout = vertical;
      run.caller().Send(caller_text.substr(0, cut));
      run.keys().Type(sysop_text.substr(0, cut));
      ASSERT_EQ(run.RunChat(), -1);
      run.ExpectCallerSeesEveryCell();
    }
  }
}

TEST_F(SplitChatTest, WithTheSysopBelowTheOwnersAndColoursChangePlaces) {
  // Puts the SysOp in the lower window. Each owner's text, colours and name bar must move
  // together: rows 15 and 14 for the SysOp, rows 3 and 2 for the caller.
  d.door.config.chatInTopWindow = false;
  keys().Type("Sys");
  caller().Send("Usr");
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(Cells(15, 1, 4), "Sys ");
  EXPECT_EQ(Attr(1, 15), 7);
  // Colour follows the kind of character as well as the owner: the capital S has 7 and the small y
  // has 15, while the caller's U and s have 14 and 10.
  EXPECT_EQ(Attr(2, 15), 15);
  EXPECT_EQ(Cells(3, 1, 4), "Usr ");
  EXPECT_EQ(Attr(1, 3), 14);
  EXPECT_EQ(Attr(2, 3), 10);
  EXPECT_NE(Row(14).find("The SysOp"), std::string::npos);
  EXPECT_NE(Row(2).find("John Smith"), std::string::npos);
  ExpectCallerSeesTheChat();
}

TEST_F(SplitChatTest, EscFromTheSysopThanksTheCallerAndEndsWithExitZero) {
  d.door.config.bbsName = "The Board";
  // Key 27 is ESC. Pressed by the SysOp in normal mode it ends the chat with 0, whereas the runs
  // that nobody ends return -1.
  keys().Type("bye").Pause(10).Key(27);
  ASSERT_EQ(RunChat(), 0);
  const auto caller_screen = CallerScreen();
  std::u32string row2, row4;
  for (int x = 1; x <= 40; ++x) {
    row2 += caller_screen.Char(x, 2);
    row4 += caller_screen.Char(x, 4);
  }
  EXPECT_EQ(row2.substr(0, 33), U"Thank you for using Velmora v3.80");
  EXPECT_EQ(row4.substr(0, 26), U"Now Returning To The Board");
  const auto log = LogLines(d.Log());
  // The size is asserted first because size() - 2 would wrap around on a shorter log. The chat
  // entry must come directly before the exit entry.
  ASSERT_GE(log.size(), 2u);
  EXPECT_NE(log[log.size() - 2].find("SysOp Chatted with user [ANSi]"), std::string::npos);
  EXPECT_NE(log.back().find(" VEL- John Smith exited Velmora"), std::string::npos);
}

TEST(SplitChatEscTest, TheCallersEscEndsTheChatOnlyWhenRemoteExitIsAllowedAndNeverLocally) {
  struct Case {
    const char* what;
    OpenDoor::Line line;
    bool allow_remote_exit;
    bool typed_by_switched_sysop;
    int exit_code;
  };
  // A SysOp who has switched to the caller's window is held to the caller's rule for ESC. In local
  // mode ESC does not end the chat from there even when remote exit is allowed.
  const Case cases[] = {
      {"caller, not allowed", OpenDoor::Line::kRemote, false, false, -1},
      {"caller, allowed", OpenDoor::Line::kRemote, true, false, 0},
      {"switched SysOp, not allowed", OpenDoor::Line::kRemote, false, true, -1},
      {"switched SysOp, allowed", OpenDoor::Line::kRemote, true, true, 0},
      {"local mode, allowed", OpenDoor::Line::kLocal, true, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChatRun run(c.line);
    run.d.door.config.allowRemoteExit = c.allow_remote_exit;
    if (c.typed_by_switched_sysop) {
      // Key 19 is CTRL-S, which sends the SysOp's typing to the caller's window. The octal escape
      // ends after three digits, so the b behind ESC remains a letter of its own.
      run.keys().Key(19).Type("a\033b");
    } else {
      run.caller().Send("a\033b");
    }
    ASSERT_EQ(run.RunChat(), c.exit_code);
    if (c.exit_code == 0) {
      // The T is the first letter of the thank-you line in row 2. In the other branch, "ab " shows
      // that the ignored ESC left no character between the letters.
      EXPECT_EQ(run.CallerScreen().Char(1, 2), U'T');
    } else {
      EXPECT_EQ(run.Cells(15, 1, 3), "ab ");
    }
  }
}

TEST_F(SplitChatTest, SwitchedModeFeedsTheCallersWindowAndIgnoresAltKeysAndTheCallersText) {
  // CTRL-S comes after "me", so "you" and "!" belong to the caller's window. ALT-H between them
  // must do nothing there, and the final ESC does not end the chat.
  keys().Type("me").Key(19).Type("you").Alt('H').Type("!").Key(27);
  // This text arrives while the SysOp is switched and is discarded: row 15 holds only "you!".
  caller().Pause(1).Send("lost");
  keys().Pause(10);
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(Cells(3, 1, 3), "me ");
  EXPECT_EQ(Cells(15, 1, 5), "you! ");
  EXPECT_EQ(Cells(25, 42, 6), "Switch");
  // An ALT-H that did act would show here as a change of DTR on the caller's line.
  EXPECT_TRUE(d.t.caller().dtr_changes().empty());
  ExpectCallerSeesTheChat();
}

TEST_F(SplitChatTest, TheCallersControlKeysActOnHisWindowButCtrlSDoesNothing) {
  // CTRL-S and three other control keys follow "one". CTRL-W, byte 0x17, then clears the window,
  // so only "three" is left of all the text.
  caller().Send("one\x13\x09\x18\x19two\x17three");
  caller().Pause(10).Send("\x12");
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(Cells(15, 1, 6), "three ");
  // The status line still reads Normal: the caller's CTRL-S must not switch the SysOp's keyboard.
  EXPECT_EQ(Cells(25, 42, 6), "Normal");
  ExpectCallerSeesTheChat();
}

TEST_F(SplitChatTest, CtrlWClearsAndARedrawShowsOnlyWhatCameAfter) {
  // Key 23 is CTRL-W and key 18 the redraw. A redraw writes the stored lines again, so text that
  // was cleared from the screen but kept in store would come back in row 3 or 4.
  keys().Type("old text\rmore").Key(23).Type("new").Key(18);
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(Cells(3, 1, 9), "new      ");
  EXPECT_EQ(Cells(4, 1, 9), std::string(9, ' '));
  ExpectCallerSeesTheChat();
}

TEST_F(SplitChatTest, AGreetingIsCutTo79AndNotShownAgainAfterALayoutChange) {
  d.door.config.greetingString = std::string(90, 'g');
  // Extended key 106 goes to the vertical layout and 105 back to the split one. The greeting
  // counts as shown for the whole chat, so row 3 starts with "split" and not with the greeting.
  keys().Extended(106).Type("vertical").Extended(105).Type("split");
  ASSERT_EQ(RunChat(), -1);
  // Back in the split screen the windows start empty.
  EXPECT_EQ(Cells(3, 1, 6), "split ");
  EXPECT_TRUE(memory.greetingShown);
  EXPECT_TRUE(d.door.state.splitLayout);
  ExpectCallerSeesTheChat();
}

TEST_F(SplitChatTest, TheGreetingStandsInTheSysopsWindowCutTo79) {
  d.door.config.greetingString = std::string(90, 'g');
  ASSERT_EQ(RunChat(), -1);
  // Of the 90 letters 79 are shown, and column 80 stays blank.
  EXPECT_EQ(Row(3), std::string(79, 'g') + " ");
  ExpectCallerSeesTheChat();
}

TEST_F(SplitChatTest, ALineNoiseNeverSendsABell) {
  // The noise is repeated twenty times and everything sent to the caller is searched, since one
  // noise without a bell would prove little.
  for (int i = 0; i < 20; ++i) keys().Alt('L').Pause(7);
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(d.t.caller().transmitted().find('\a'), std::string::npos);
}

// ALT-J's shell runs where ALT-J was pressed: on the console that typed it
// when that one can show a program, on the door's own terminal for a key
// typed there, and nowhere for a console that cannot, even one whose key
// waited while another console's shell ran.
TEST_F(SplitChatTest, AltJRunsTheShellOnlyWhereItWasPressed) {
  using platform::KeySource;
  d.t.env().Set("SHELL", "/bin/sh");
  d.door.config.externalDosUtil = "";
  // Only console 1 can show a program. The presses below come from it, from console 2, which
  // cannot, and from the door's own terminal, written as KeySource{}.
  d.t.consoles().AcceptPrograms(KeySource{1}, platform::ProcessResult{true, 0});
  keys().TypedAt(KeySource{1}).Alt('J');
  keys().TypedAt(KeySource{2}).Alt('J');
  keys().TypedAt(KeySource{}).Alt('J');
  // Typing from console 2 after its refused ALT-J shows that the refusal neither ended the chat
  // nor blocked that console's keys.
  keys().TypedAt(KeySource{2}).Type("still here");
  ASSERT_EQ(RunChat(), -1);
  ASSERT_EQ(d.t.consoles().programs().size(), 1u);
  EXPECT_EQ(d.t.consoles().programs()[0].console, KeySource{1});
  ASSERT_EQ(d.t.processes().calls().size(), 1u) << "only the door's own terminal's ALT-J ran there";
  EXPECT_EQ(d.t.processes().calls()[0].console, platform::ChildConsole::kSysopTerminal);
  EXPECT_NE(Row(3).find("still here"), std::string::npos) << platform::testing::ScreenDump(d.t.screen());
}

TEST_F(SplitChatTest, AGreyKeyPrefixIsDroppedWithTheNextKey) {
  // The literal is in two parts because a hex escape takes every hex digit that follows: written
  // together, "\xE0bc" would swallow the b and c. The prefix 0xE0 and the b after it are dropped,
  // which leaves "ac".
  caller().Send(
      "a\xE0"
      "bc");
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(Cells(15, 1, 3), "ac ");
}

TEST_F(SplitChatTest, TheCallerDroppingEndsTheCallWithSeven) {
  caller().Send("hello").Pause(100).DropCarrier();
  EXPECT_EQ(RunChat(), 7);
  EXPECT_NE(LogLines(d.Log()).back().find("exited"), std::string::npos);
}

TEST(SplitChatTimeTest, MinutesLeftFallEveryMinuteUnlessTimeIsSuspended) {
  for (const bool suspend : {true, false}) {
    SCOPED_TRACE(suspend);
    ChatRun run;
    run.d.door.config.suspendTime = suspend;
    // Three minutes pass on the test clock. With time running, the 42 minutes left fall to 39;
    // with time suspended they stay at 42.
    run.keys().Pause(3 * 60 * 1000).Type("x");
    ASSERT_EQ(run.RunChat(), -1);
    EXPECT_EQ(run.Cells(25, 70, 9), suspend ? "Tl: 00042" : "Tl: 00039");
    // The chat timer counts either way.
    EXPECT_EQ(run.d.door.chatTimer.minutes, 3);
  }
}

TEST_F(SplitChatTest, TheCallersTimeRunningOutEndsTheCallWithNine) {
  d.door.config.suspendTime = false;
  d.door.state.caller.minutesLeft = 2;
  keys().Pause(5 * 60 * 1000).Type("x");
  EXPECT_EQ(RunChat(), 9);
  // The call ends as soon as the two minutes are used up, well before the five-minute pause is
  // over.
  EXPECT_EQ(d.t.clock().Now().minute, 2);
}

TEST_F(SplitChatTest, TheHelpWindowHoldsTheEndOfTimeUntilTheFirstTickAfterItCloses) {
  d.door.config.suspendTime = false;
  d.door.state.caller.minutesLeft = 1;
  d.door.config.sysopHelpString = "Help is on its way";
  // Key 59 is F1, which opens the help window. The single minute runs out while it is open, ESC
  // closes it after three and a half minutes, and the next minute tick, at 4, ends the call.
  keys().Extended(59).Pause(3 * 60 * 1000 + 30 * 1000).Key(27).Pause(5 * 60 * 1000).Type("x");
  EXPECT_EQ(RunChat(), 9);
  EXPECT_EQ(d.t.clock().Now().minute, 4);
}

TEST_F(SplitChatTest, F1WritesTheHelpTextIntoTheChatAndOpensTheHelpWindowLocally) {
  d.door.config.sysopHelpString = "SysOp help: @S";
  d.door.config.sysopName = "Jim";
  keys().Type("hi").Extended(59);
  ASSERT_EQ(RunChat(), -1);
  // The "@S" in the help text becomes the SysOp's name. The text starts on row 4, below the "hi"
  // already typed on row 3.
  EXPECT_EQ(Cells(4, 1, 16), "SysOp help: Jim ");
  EXPECT_NE(Row(7).find("SysOp Only Keys Available:"), std::string::npos);
  const auto caller_screen = CallerScreen();
  EXPECT_EQ(caller_screen.Char(1, 4), U'S');
  // The help window covers row 7 on the local screen only, so the caller's screen is blank there.
  EXPECT_EQ(caller_screen.Char(20, 7), U' ');
}

TEST_F(SplitChatTest, CtrlUSwitchesTheMiddleBarBetweenTheHintAndTheKeyLine) {
  keys().Key(21);
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(Row(13), " CTRL-R = Redraw Screen   CTRL-L = Macro Listing    CTRL-W = Clear Your Window  ");
  // The bar is coloured by character: the C in column 2 and the R in column 7 have 0x19, the
  // hyphen in column 6 has 0x1F.
  EXPECT_EQ(Attr(2, 13), 0x19);
  EXPECT_EQ(Attr(6, 13), 0x1F);
  EXPECT_EQ(Attr(7, 13), 0x19);
  EXPECT_TRUE(memory.middleBarKeys);
  ExpectCallerSeesTheChat();
}

TEST(SplitChatMacroTest, TheCallersWindowUsesAMacroOnlyWithTheRightToIt) {
  struct Case {
    const char* what;
    std::int32_t creator;
    OpenDoor::Line line;
    std::uint16_t security;
    bool expands;
  };
  // One more than John's checksum serves as another caller's, so the last two rows differ only by
  // a single count.
  const std::int32_t johns = static_cast<std::int32_t>(NameChecksum("JOHN SMITH"));
  const Case cases[] = {
      {"everyone's", kCreatorAllUsers, OpenDoor::Line::kRemote, 10, true},
      {"the SysOp's", kCreatorSysopOnly, OpenDoor::Line::kRemote, 10, false},
      {"the SysOp's, emergency security", kCreatorSysopOnly, OpenDoor::Line::kRemote, 200, true},
      {"the SysOp's, local mode", kCreatorSysopOnly, OpenDoor::Line::kLocal, 10, true},
      {"the caller's own", johns, OpenDoor::Line::kRemote, 10, true},
      {"another caller's", johns + 1, OpenDoor::Line::kRemote, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChatRun run(c.line);
    run.d.door.config.emergencySecurity = 100;
    run.d.door.state.caller.securityLevel = c.security;
    run.d.door.state.macros[0] = ChatMacro("YO", "hello", 14, c.creator);
    // Local mode has no caller: the SysOp types into the caller's window.
    if (c.line == OpenDoor::Line::kLocal) {
      // The first CTRL-S sends "yo " to the caller's window and the second returns the keyboard to
      // the SysOp's own, so both windows are tried from one keyboard.
      run.keys().Key(19).Type("yo ").Key(19).Type("yo ");
    } else {
      run.caller().Send("yo ");
      run.keys().Type("yo ");
    }
    ASSERT_EQ(run.RunChat(), -1);
    EXPECT_EQ(run.Cells(15, 1, 6), c.expands ? "hello " : "yo    ");
    // The SysOp's window expands the macro in every case, even one that belongs to another caller.
    EXPECT_EQ(run.Cells(3, 1, 6), "hello ");
  }
}

// The file's last colour is not the colour the door set before it: the
// owners' names are drawn in their own colours on the caller's screen too.
TEST_F(SplitChatTest, AChatScreenFileEndingInAColourOfItsOwnLeavesTheNamesTheirColours) {
  d.door.config.displayClockTimer = false;
  d.t.WriteTextFile("HorizCht.ANS", "\033[2J\033[1;37mOur own \033[0;31mchat screen\r\n");
  keys().Type("Typed here");
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(Attr(35, 2), 15);
  ExpectCallerSeesTheChat();
}

TEST_F(SplitChatTest, AChatScreenFileReplacesTheFrameAndCtrlUThenDoesNothing) {
  d.t.WriteTextFile("HorizCht.ANS", "\033[2J\033[1;33;44mOur own chat screen\033[0m\r\n");
  keys().Key(21).Type("typed");
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(Cells(1, 1, 19), "Our own chat screen");
  // Bold yellow is 14 and blue background is 1, which together make the attribute 0x1E.
  EXPECT_EQ(Attr(1, 1), 0x1E);
  EXPECT_EQ(Cells(3, 1, 6), "typed ");
  // CTRL-U has no middle bar to switch when a file replaces the frame, so the remembered choice
  // must not change either.
  EXPECT_FALSE(memory.middleBarKeys);
  EXPECT_TRUE(memory.screenFileInUse);
  EXPECT_EQ(Cells(25, 2, 10), "John Smith");
  ExpectCallerSeesTheChat();
}

// ALT-G writes the windows' stored lines inside the frame, whatever else the
// screen shows there: a line noise's characters, or text the SysOp's own
// chat screen file drew inside a window.
TEST_F(SplitChatTest, TheCaptureHoldsTheChatLinesNotWhatElseTheScreenShows) {
  struct Case {
    const char* name;
    std::string chat_screen_file;  // empty: the door's own frame
    int noises;
  };
  const Case cases[] = {
      {"after line noise", "", 6},
      {"with a chat screen file drawing inside the windows",
       "\033[2J\033[1;33;44mOur own chat screen\033[5;1H\033[31mDrawn in the top window\033[17;10HAnd "
       "below\033[0m\r\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChatRun run;
    if (!c.chat_screen_file.empty()) run.d.t.WriteTextFile("HorizCht.ANS", c.chat_screen_file);
    // Enter ends the word "brb" as a space does. The capture must hold the expanded text, not the
    // keyword.
    run.keys().Type("Hello, brb\rsecond line");
    run.caller().Send("Hi SysOp");
    run.d.t.Pause(100);
    for (int i = 0; i < c.noises; ++i) run.keys().Alt('L').Pause(7);
    run.keys().Alt('G');
    ASSERT_EQ(run.RunChat(), -1);
    // A missing capture file is read as empty text and then fails the line count below.
    const std::string dump = run.d.t.ReadTextFile(run.d.door.config.screenGrabFile.str()).value_or("");
    std::vector<std::string> lines;
    // Every line must end in CR LF, the last included. The next search starts two characters past
    // the one found.
    for (std::size_t at = 0; at < dump.size();) {
      const std::size_t end = dump.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << dump;
      lines.push_back(dump.substr(at, end - at));
      at = end + 2;
    }
    ASSERT_EQ(lines.size(), 25u) << dump;
    std::vector<std::string> top(lines.begin() + 2, lines.begin() + 11);
    std::vector<std::string> bottom(lines.begin() + 14, lines.begin() + 23);
    EXPECT_EQ(top,
              (std::vector<std::string>{"Hello, be right back", "second line", "", "", "", "", "", "", ""}));
    EXPECT_EQ(bottom, (std::vector<std::string>{"Hi SysOp", "", "", "", "", "", "", "", ""}));
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      EXPECT_EQ(std::count_if(line.begin(), line.end(),
                              [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
                0);
    }
  }
}

// The thank-you lines start on a cleared screen, even after a chat screen
// file stood in for the frame.
TEST_F(SplitChatTest, TheClosingScreenFileComesBeforeTheThankYouLines) {
  d.t.WriteTextFile("HorizCht.ANS", "Our own chat screen");
  d.t.WriteTextFile("ChatClr.Ans", "So long!");
  keys().Key(27);
  ASSERT_EQ(RunChat(), 0);
  const std::string& sent = d.t.caller().transmitted();
  const auto so_long = sent.find("So long!");
  ASSERT_NE(so_long, std::string::npos);
  const auto returning = sent.find("eturning");  // the R comes in its own class colour
  ASSERT_NE(returning, std::string::npos);
  EXPECT_LT(so_long, returning);
  // The search for the clear-screen sequence starts at the closing file's text, because earlier
  // ones may have been sent. If none follows, find returns npos, the largest value, and the
  // comparison fails.
  EXPECT_LT(sent.find("\033[2J", so_long), returning) << sent;
}

}  // namespace
}  // namespace vel::door::testing
