// What DoorIo sends to the caller and shows locally, byte for byte.

#include <functional>
#include <string>
#include <vector>

#include "doorio/DoorIoFixture.h"

namespace vel::doorio::testing {
namespace {

// For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
// erased.
std::string Trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

TEST_F(DoorIoTest, ColourSequencesSendOnlyWhatChanged) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> before;  // colours set first, in order
    std::uint8_t colour;
    std::string sequence;  // sent for `colour`
    std::uint8_t local_attr;
  };
  // An attribute is background * 16 + foreground, plus 128 for blink: 0x1F is white 15 on blue 1,
  // sent as 1;37 and 44 because ANSI numbers blue 4. The foreground is left out when it equals the
  // last one, but the background is repeated: 12 after 12 still sends ESC[40m. The foreground
  // counts as 0 at the start, so 112 (black on light grey) sends only ESC[47m.
  const Case cases[] = {
      {"first colour with the initial foreground", {}, 112, "\033[47m", 112},
      {"light red", {}, 12, "\033[1;31;40m", 12},
      {"light red again", {12}, 12, "\033[40m", 12},
      {"yellow after another foreground", {7}, 14, "\033[1;33;40m", 14},
      {"white on blue", {}, 0x1F, "\033[1;37;44m", 0x1F},
      {"only the background changes", {15}, 0x1F, "\033[44m", 0x1F},
      {"light grey after a blinking colour", {0x8E}, 7, "\033[0;0;40m", 7},
      {"blinking yellow", {}, 0x8E, "\033[1;33;40;5m", 0x8E},
      {"128 is no blink and has no background", {7}, 128, "\033[0;30;m", 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What is sent depends on the colours set before, so each case starts from the default state.
    io.state = DoorIoState{};
    OpenRemote();
    for (std::uint8_t b : c.before) io.SetColour(b);
    // Drops the sequences of the preparing colours, leaving only the one under test.
    t.caller().ClearTransmitted();
    io.SetColour(c.colour);
    EXPECT_EQ(sent(), c.sequence);
    EXPECT_EQ(t.screen().text_attr(), c.local_attr);
  }
}

// The chats' colours: while the caller's terminal is known to show the
// colour set last, a new foreground goes alone.
TEST_F(DoorIoTest, ForegroundChangesSendOnlyTheForeground) {
  struct Case {
    const char* name;
    std::function<void(DoorIo&)> before;
    std::uint8_t colour;
    std::string sequence;
  };
  const auto set = [](std::uint8_t colour) {
    return [colour](DoorIo& door_io) { door_io.SetColour(colour); };
  };
  const Case cases[] = {
      {"the same colour again", set(15), 15, ""},
      {"bright to bright", set(15), 9, "\033[34m"},
      {"dark to dark", set(7), 4, "\033[31m"},
      {"dark to light grey", set(4), 7, "\033[37m"},
      {"dark to bright", set(7), 14, "\033[1;33m"},
      {"dark to bright of the same hue: bold alone", set(4), 12, "\033[1m"},
      {"light grey, perhaps the terminal's default, to white names white", set(7), 15, "\033[1;37m"},
      {"bright to dark resets, so black is named again", set(15), 3, "\033[0;36;40m"},
      {"bright to light grey", set(15), 7, "\033[0;40m"},
      {"a change after a change", [](DoorIo& door_io) { door_io.SetColour(15), door_io.ChangeForeground(4); },
       14, "\033[1;33m"},
      {"the first colour after Open", [](DoorIo&) {}, 14, "\033[1;33;40m"},
      {"after a blinking colour", set(0x8E), 14, "\033[0;1;33;40m"},
      {"after another background", set(0x1F), 14, "\033[1;33;40m"},
      {"a colour with a background", set(15), 0x1E, "\033[1;33;44m"},
      {"after bytes sent as they stand",
       [](DoorIo& door_io) { door_io.SetColour(15), door_io.WriteRemote("\033[31m", 0); }, 9,
       "\033[1;34;40m"},
      {"after a port primitive's text",
       [](DoorIo& door_io) { door_io.SetColour(15), door_io.PortSendText(1, "\033[31m"); }, 9,
       "\033[1;34;40m"},
      {"after text holding an escape",
       [](DoorIo& door_io) { door_io.SetColour(15), door_io.Write("\033[31m"); }, 9, "\033[1;34;40m"},
      {"text and cursor moves keep the colour known",
       [](DoorIo& door_io) {
         door_io.SetColour(15), door_io.Write("ab"), door_io.GotoXY(3, 4), door_io.ClearToEol();
       },
       9, "\033[34m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    io.state = DoorIoState{};
    OpenRemote();
    c.before(io);
    t.caller().ClearTransmitted();
    io.ChangeForeground(c.colour);
    EXPECT_EQ(sent(), c.sequence);
    EXPECT_EQ(t.screen().text_attr(), c.colour);
  }
}

// Only the background goes out, as the caller's terminal still has yellow set. Locally the two are
// combined: 1 * 16 + 14 = 0x1E.
TEST_F(DoorIoTest, SetBackgroundKeepsTheLastForeground) {
  OpenRemote();
  io.SetColour(14);
  t.caller().ClearTransmitted();
  io.SetBackground(1);
  EXPECT_EQ(sent(), "\033[44m");
  EXPECT_EQ(t.screen().text_attr(), 0x1E);
}

TEST_F(DoorIoTest, CursorAndClearSequences) {
  OpenRemote();
  // GotoXY takes the column first, whereas the ANSI sequence has the line first: (10, 5) becomes
  // ESC[5;10H.
  io.GotoXY(10, 5);
  EXPECT_EQ(sent(), "\033[5;10H");
  EXPECT_EQ(t.screen().cursor_x(), 10);
  EXPECT_EQ(t.screen().cursor_y(), 5);
  t.caller().ClearTransmitted();
  io.ClearToEol();
  EXPECT_EQ(sent(), "\033[K");
  t.caller().ClearTransmitted();
  io.Write("x");
  io.ClearScreen();
  // ESC[H after ESC[2J: VT-style terminals clear without homing the cursor.
  EXPECT_EQ(sent(), "x\033[2J\033[H");
  EXPECT_EQ(Trimmed(Row(5)), "");
  EXPECT_EQ(t.screen().cursor_x(), 1);
  EXPECT_EQ(t.screen().cursor_y(), 1);
}

TEST_F(DoorIoTest, TextOperationsOnBothSides) {
  OpenRemote();
  io.WriteLine("Hello", 2);
  io.WriteRemote("only there", 1);
  io.Write("ab");
  io.EraseBack(2);
  EXPECT_EQ(sent(), "Hello\r\n\r\nonly there\r\nab\b\b  \b\b");
  EXPECT_EQ(Trimmed(Row(1)), "Hello");
  EXPECT_EQ(Trimmed(Row(2)), "");
  EXPECT_EQ(Trimmed(Row(3)), "");
  EXPECT_EQ(t.screen().cursor_x(), 1);
  EXPECT_EQ(t.screen().cursor_y(), 3);
}

// The two switches differ: remoteOutput off holds back text and colour sequences alike, while
// localOutput off hides only the text.
TEST_F(DoorIoTest, OutputSwitches) {
  OpenRemote();
  io.state.remoteOutput = false;
  io.WriteLine("local", 1);
  io.SetColour(12);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(Trimmed(Row(1)), "local");
  io.state.remoteOutput = true;
  io.state.localOutput = false;
  io.WriteLine("remote", 0);
  io.GotoXY(3, 4);  // screen control still acts locally
  EXPECT_EQ(sent(), "remote\033[4;3H");
  EXPECT_EQ(Trimmed(Row(2)), "");
  EXPECT_EQ(t.screen().cursor_x(), 3);
}

TEST_F(DoorIoTest, NothingHappensBeforeOpen) {
  io.WriteLine("x", 1);
  io.SetColour(12);
  io.GotoXY(5, 5);
  t.keyboard().Type("a");
  EXPECT_EQ(io.Next(Listen::kBothSides, DoorIo::kNoDeadline), DoorEvent{});
  EXPECT_TRUE(t.keyboard().KeyPressed());
  EXPECT_EQ(Trimmed(Row(1)), "");
  EXPECT_EQ(t.screen().cursor_x(), 1);
  EXPECT_TRUE(t.connections().requests().empty());
}

TEST_F(DoorIoTest, OpenClampsPortAndTimeAndSilencesTheLocalBell) {
  struct Case {
    int port;
    std::int32_t time_left;
    int port_opened;
    std::int32_t time_kept;
  };
  // A time above 60000 becomes 59999, while 60000 itself is kept. Small and negative times pass
  // unchanged.
  const Case cases[] = {{1, 60001, 1, 59999}, {3, 60000, 3, 60000}, {2, 5, 2, 5}, {1, -7, 1, -7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    DoorIo fresh(t.host(), ending);
    const std::int64_t before = t.clock().MonotonicMs();
    ASSERT_TRUE(fresh.Open(c.port, 2400, c.time_left));
    EXPECT_EQ(fresh.state.port, c.port_opened);
    EXPECT_EQ(t.connections().requests().back().port, c.port_opened);
    EXPECT_EQ(fresh.state.timeLeft, c.time_kept);
    EXPECT_FALSE(fresh.state.localBell);
    EXPECT_TRUE(fresh.state.online);
    // A successful Open takes one second of the test clock, the same as a failed one.
    EXPECT_EQ(t.clock().MonotonicMs() - before, 1000);
  }
  // With a caller on the line the bell rings at the caller's end only; a local session rings it
  // here.
  io.Open(1, 2400, 10);
  io.Write("\a");
  EXPECT_EQ(t.console().bells(), 0);
  EXPECT_EQ(sent(), "\a");
}

// A failed open is reported twice, by the return value and by lastError 2, and only after the
// one-second wait.
TEST_F(DoorIoTest, OpenWithoutADriverFailsAfterItsWait) {
  t.connections().set_open_fails(true);
  const std::int64_t before = t.clock().MonotonicMs();
  EXPECT_FALSE(io.Open(1, 2400, 10));
  EXPECT_EQ(io.state.lastError, 2);
  EXPECT_EQ(t.clock().MonotonicMs() - before, 1000);
}

TEST_F(DoorIoTest, LocalSessionNeverTouchesALine) {
  OpenLocal();
  io.Write("\a");
  EXPECT_EQ(t.console().bells(), 1);
  t.caller().Send("x");
  EXPECT_EQ(io.Next(Listen::kBothSides, t.clock().MonotonicMs()).kind, DoorEvent::Kind::kDeadline);
  t.keyboard().Type("k");
  const DoorEvent key = io.Next(Listen::kBothSides, t.clock().MonotonicMs());
  EXPECT_EQ(key.kind, DoorEvent::Kind::kKey);
  EXPECT_EQ(key.key.side, platform::KeySide::kLocal);
  EXPECT_EQ(key.key.code, 'k');
  EXPECT_TRUE(t.connections().requests().empty());
  EXPECT_TRUE(io.PortCarrier(0));
  const std::int64_t before = t.clock().MonotonicMs();
  EXPECT_TRUE(io.HangUpModem(0));
  EXPECT_EQ(t.clock().MonotonicMs(), before);
}

TEST_F(DoorIoTest, RequestsDecideBetweenALineAndALocalSession) {
  using Kind = platform::ConnectionRequest::Kind;
  struct Case {
    const char* name;
    Kind kind;
    int port;
    int handle;
    std::int32_t speed;
    std::int32_t speed_used;
    int port_used;
  };
  // A speed of 0 in the state means a local session. Sockets and stdio have no speed of their own,
  // so a missing one becomes kNominalSpeed, or they would be taken for local. Serial gets no such
  // help: without a speed it is local. With kAuto a socket handle makes a line even at port 0, and
  // port 0 without a handle is local. Port 0 is stored as 1.
  const Case cases[] = {
      {"local", Kind::kLocal, 1, -1, 38400, 0, 1},
      {"socket without a speed", Kind::kSocket, 1, 5, 0, DoorIo::kNominalSpeed, 1},
      {"stdio without a speed", Kind::kStdio, 1, -1, 0, DoorIo::kNominalSpeed, 1},
      {"socket at port 0", Kind::kSocket, 0, 5, 19200, 19200, 1},
      {"handle without a kind", Kind::kAuto, 0, 5, 0, DoorIo::kNominalSpeed, 1},
      {"serial without a speed", Kind::kSerial, 1, -1, 0, 0, 1},
      {"COM0 is local", Kind::kAuto, 0, -1, 2400, 0, 1},
      {"serial", Kind::kSerial, 2, -1, 115200, 115200, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorIo fresh(t.host(), ending);
    platform::ConnectionRequest request;
    request.kind = c.kind;
    request.port = c.port;
    request.speed = c.speed;
    request.socket_handle = c.handle;
    const std::size_t opened_before = t.connections().requests().size();
    ASSERT_TRUE(fresh.Open(request, 10));
    EXPECT_EQ(fresh.state.speed, c.speed_used);
    EXPECT_EQ(fresh.state.port, c.port_used);
    // A connection is opened just when the speed kept is not 0.
    EXPECT_EQ(t.connections().requests().size(), opened_before + (c.speed_used != 0 ? 1 : 0));
  }
}

TEST_F(DoorIoTest, WriteAnsiActsLocallyAndSendsTheTextUnchanged) {
  OpenRemote();
  io.WriteAnsi("\033[2;5HX\033[1;34mY", 1);
  EXPECT_EQ(sent(), "\033[2;5HX\033[1;34mY\r\n");
  EXPECT_EQ(t.screen().At(5, 2).ch, 'X');
  EXPECT_EQ(t.screen().At(6, 2).ch, 'Y');
  EXPECT_EQ(t.screen().At(6, 2).attr, 9);
  EXPECT_EQ(t.screen().cursor_y(), 3);
  t.caller().ClearTransmitted();
  // The one addition to the text: ESC[H is put in right after ESC[2J, as ClearScreen does, so both
  // cursors start at the top left.
  io.WriteAnsi("\033[2Jtop", 0);
  EXPECT_EQ(sent(), "\033[2J\033[Htop");
}

// The second Shutdown finds the line gone and does nothing, so a door may call it again on its way
// out. Later output is dropped.
TEST_F(DoorIoTest, ShutdownFlushesWaitsAndReleasesOnce) {
  OpenRemote();
  // Any colour other than 7 will do; it shows that Shutdown puts the local attribute back to light
  // grey.
  t.screen().SetTextAttr(12);
  const std::int64_t before = t.clock().MonotonicMs();
  io.Shutdown();
  io.Shutdown();
  EXPECT_EQ(t.caller().flush_count(), 1);
  EXPECT_EQ(t.caller().release_count(), 1);
  // The drain lasts until the caller has taken everything, 500 ms at most;
  // the test's caller takes everything at once.
  EXPECT_EQ(t.caller().drain_limits_ms(), std::vector<std::int64_t>{500});
  EXPECT_EQ(t.clock().MonotonicMs() - before, 0);
  EXPECT_EQ(t.screen().text_attr(), 7);
  io.WriteLine("after", 1);
  EXPECT_EQ(sent(), "");
}

TEST_F(DoorIoTest, PortPrimitivesAndHangUp) {
  OpenRemote();
  io.PortSendLine(1, "AT");
  io.PortSendChar(1, 'x');
  EXPECT_EQ(sent(), "AT\r\nx");
  t.caller().Send("q");
  EXPECT_EQ(NextKey().code, 'q');

  const std::int64_t before = t.clock().MonotonicMs();
  EXPECT_TRUE(io.HangUpModem(1));
  EXPECT_EQ(t.caller().dtr_changes(), (std::vector<bool>{false, true}));
  EXPECT_EQ(t.clock().MonotonicMs() - before, 600);
}

// When lowering DTR does not help, the hang-up command is sent three times at 6000 ms a try.
// Together with the 600 ms for DTR that is 18600 ms before HangUpModem gives up with false.
TEST_F(DoorIoTest, HangUpSendsHayesCommandsWhileTheCarrierStays) {
  OpenRemote();
  t.caller().set_dtr_drops_carrier(false);
  const std::int64_t before = t.clock().MonotonicMs();
  EXPECT_FALSE(io.HangUpModem(1));
  EXPECT_EQ(sent(), "+++ATH0\r\n+++ATH0\r\n+++ATH0\r\n");
  EXPECT_EQ(t.clock().MonotonicMs() - before, 600 + 3 * 6000);
}

TEST_F(DoorIoTest, TheWaitPrefersTheLocalKey) {
  OpenRemote();
  t.caller().Send("r");
  t.keyboard().Type("l");
  EXPECT_EQ(NextKey(), (platform::KeyEvent{platform::KeySide::kLocal, false, 'l'}));
  EXPECT_EQ(NextKey(), (platform::KeyEvent{platform::KeySide::kRemote, false, 'r'}));
  t.Pause(5000);
  t.caller().Send("late");
  const std::int64_t before = t.clock().MonotonicMs();
  EXPECT_EQ(NextKey(), (platform::KeyEvent{platform::KeySide::kRemote, false, 'l'}));
  EXPECT_EQ(t.clock().MonotonicMs() - before, 5000);
}

TEST_F(DoorIoTest, TheWaitGivesUpWhenTheCarrierGoes) {
  OpenRemote();
  t.Pause(1000);
  t.caller().DropCarrier();
  const std::int64_t before = t.clock().MonotonicMs();
  try {
    NextKey();
    FAIL() << "the call went on";
  } catch (const SessionEnded& ended) {
    EXPECT_EQ(ended.exit_code, kCarrierLostExit);
  }
  EXPECT_EQ(t.clock().MonotonicMs() - before, 1000);
}

TEST_F(DoorIoTest, PurgeInputDropsBothSides) {
  OpenRemote();
  t.keyboard().Type("abc");
  t.caller().Send("xyz");
  io.PurgeInput();
  EXPECT_FALSE(t.keyboard().KeyPressed());
  EXPECT_EQ(t.caller().purge_count(), 1);
}

TEST(TimeLeftText, HoursMinutesSeconds) {
  struct Case {
    std::int32_t seconds;
    const char* text;
  };
  // Hours are at least two digits but not limited to two: 360000 s is 100:00:00. The sign stands
  // once, in front. The lowest 32-bit value has no positive counterpart in 32 bits, so its size
  // needs a wider type: 2147483648 s is 596523 hours and 848 s, or 14:08.
  const Case cases[] = {{0, "00:00:00"},
                        {59, "00:00:59"},
                        {3661, "01:01:01"},
                        {-3661, "-01:01:01"},
                        {359999, "99:59:59"},
                        {360000, "100:00:00"},
                        {-2147483647 - 1, "-596523:14:08"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(TimeLeftText(c.seconds), c.text);
  }
}

}  // namespace
}  // namespace vel::doorio::testing
