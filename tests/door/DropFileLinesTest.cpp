// The text drop files line by line, as BBS packages write them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/startup/DropFiles.h"

namespace vel::door {
namespace {

using Lines = std::vector<std::string>;

// Lays out the twelve lines by zero-based index: 3 port, 4 speed, 6 and 7 the names, 8 location, 9
// graphics, 10 security, 11 minutes. The parameters come in another order, names first, so a case
// can stop after the last value it cares about and let the defaults fill the rest.
Lines Dorinfo(std::string first, std::string last, std::string port = "COM1",
              std::string speed = "2400 BAUD,N,8,1", std::string graphics = "1", std::string security = "100",
              std::string minutes = "45") {
  return {"The Board", "Sys",           "Op",     port,     speed,  "0", first,
          last,        "new york city", graphics, security, minutes};
}

// The name rules differ per field: "mary ann" with an empty last name gives the full name "Mary
// Ann", each word capitalised and no blank left at the end, but the first name "Mary ann", where
// only the first letter changes. The speed is the text before the first blank, so "38400
// BAUD,N,8,1" gives "38400". A port line without digits counts as port 0, the same as COM0.
TEST(DorinfoLines, NamesSpeedPortAndGraphics) {
  struct Case {
    const char* name;
    Lines lines;
    std::string fullName, firstName, lastName, speed;
    int port;
    bool ansi;
  };
  const Case cases[] = {
      {"upper-case names", Dorinfo("JOHN", "SMITH"), "John Smith", "John", "Smith", "2400", 1, true},
      {"two first names", Dorinfo("mary ann", ""), "Mary Ann", "Mary ann", "", "2400", 1, true},
      {"speed with a space", Dorinfo("A", "B", "COM2", "38400 BAUD,N,8,1"), "A B", "A", "B", "38400", 2,
       true},
      {"speed without a space", Dorinfo("A", "B", "COM1", "14400"), "A B", "A", "B", "14400", 1, true},
      {"graphics 2 keeps ANSI", Dorinfo("A", "B", "COM1", "2400", "2"), "A B", "A", "B", "2400", 1, true},
      {"graphics 0 is ASCII", Dorinfo("A", "B", "COM1", "2400", "0"), "A B", "A", "B", "2400", 1, false},
      {"two-digit port", Dorinfo("A", "B", "COM12"), "A B", "A", "B", "2400", 12, true},
      {"local port", Dorinfo("A", "B", "COM0", "0 BAUD"), "A B", "A", "B", "0", 0, true},
      {"port line without a number", Dorinfo("A", "B", "LOCAL"), "A B", "A", "B", "2400", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerInfo caller;
    ReadDorinfoLines(c.lines, caller);
    EXPECT_EQ(caller.fullName, c.fullName);
    EXPECT_EQ(caller.firstName, c.firstName);
    EXPECT_EQ(caller.lastName, c.lastName);
    EXPECT_EQ(caller.speedText, c.speed);
    EXPECT_EQ(caller.commPort, c.port);
    EXPECT_EQ(caller.ansi, c.ansi);
    // The extension has to follow the ANSI flag, because files such as PAGEHDR are picked by it.
    EXPECT_EQ(caller.graphicsExt, c.ansi ? "ANS" : "ASC");
  }
}

// The minutes start at 60 so that 33 can only come from the file. "new york city" also shows that
// the location is capitalised word by word.
TEST(DorinfoLines, LocationNumbersAndLongLines) {
  CallerInfo caller;
  caller.minutesLeft = 60;
  Lines lines = Dorinfo("JOHN", "SMITH", "COM1", "2400", "1", "250", "33");
  // Sixty characters go in and forty are expected back: a longer board name is cut, not refused.
  lines[0] = std::string(60, 'B');
  ReadDorinfoLines(lines, caller);
  EXPECT_EQ(caller.location, "New York City");
  EXPECT_EQ(caller.securityLevel, 250);
  EXPECT_EQ(caller.minutesLeft, 33);
  EXPECT_EQ(caller.bbsName, std::string(40, 'B'));
}

// A missing line or a word where a number belongs leaves the field as it was before the call. A
// number that is too large or too small is pulled to the nearest limit instead: 99999999 becomes
// 65535 for security and -99999999 becomes -32768 for minutes.
TEST(DorinfoLines, ShortOrGarbledFilesKeepDefaults) {
  struct Case {
    const char* name;
    Lines lines;
    int security, minutes;
  };
  const Case cases[] = {
      {"empty file", {}, 0, 60},
      {"ends after the names", {"BBS", "S", "O", "COM1", "2400", "0", "JOHN", "SMITH"}, 0, 60},
      {"words where numbers go", Dorinfo("A", "B", "COM1", "2400", "1", "lots", "many"), 0, 60},
      {"numbers out of range", Dorinfo("A", "B", "COM1", "2400", "1", "99999999", "-99999999"), 65535,
       -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerInfo caller;
    // A value other than zero, so that "kept" can be told from "set to nothing".
    caller.minutesLeft = 60;
    ReadDorinfoLines(c.lines, caller);
    EXPECT_EQ(caller.securityLevel, c.security);
    EXPECT_EQ(caller.minutesLeft, c.minutes);
    // Holds for all four cases: the first two end before the graphics line, the other two carry
    // "1" there.
    EXPECT_TRUE(caller.ansi);
  }
}

// Thirty-six lines, those not set here left empty. The indexes count from zero, so lines[35] is
// the 36th line, the alias, and also the last one.
Lines DoorSys(std::string port, std::string graphics, std::string alias = "") {
  Lines lines(36);
  lines[0] = port;
  lines[1] = "19200";
  lines[3] = "3";
  lines[9] = "JOHN SMITH";
  lines[10] = "Springfield, IL";
  lines[14] = "120";
  lines[18] = "52";
  lines[19] = graphics;
  lines[35] = alias;
  return lines;
}

// Works on its own copy. Taking the alias line off a DoorSys() result leaves 35 lines, which tests
// a file that ends before the alias instead of one with an empty alias. The list must not be
// empty.
Lines WithoutLastLine(Lines lines) {
  lines.pop_back();
  return lines;
}

// The graphics word is compared with its case: "NG" turns ANSI off, "ng" does not. Names stay as
// the file spells them, unlike those from DORINFO. An alias replaces the full name only when
// aliasUsage is on and the line exists, and the first name is then taken from the alias: "Zorro
// The Great" gives "Zorro".
TEST(DoorSysLines, Table) {
  struct Case {
    const char* name;
    Lines lines;
    bool aliasUsage;
    std::string fullName, firstName;
    int port;
    bool ansi;
  };
  const Case cases[] = {
      {"GR keeps ANSI", DoorSys("COM2:", "GR"), false, "JOHN SMITH", "JOHN", 2, true},
      {"NG is ASCII", DoorSys("COM1:", "NG"), false, "JOHN SMITH", "JOHN", 1, false},
      {"ng in lower case keeps ANSI", DoorSys("COM1:", "ng"), false, "JOHN SMITH", "JOHN", 1, true},
      {"alias when aliasUsage", DoorSys("COM1:", "GR", "Zorro The Great"), true, "Zorro The Great", "Zorro",
       1, true},
      {"alias ignored without aliasUsage", DoorSys("COM1:", "GR", "Zorro"), false, "JOHN SMITH", "JOHN", 1,
       true},
      {"missing alias line keeps the name", WithoutLastLine(DoorSys("COM1:", "GR")), true, "JOHN SMITH",
       "JOHN", 1, true},
      {"local port", DoorSys("COM0:", "GR"), false, "JOHN SMITH", "JOHN", 0, true},
      {"two-digit port", DoorSys("COM11:", "GR"), false, "JOHN SMITH", "JOHN", 11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerInfo caller;
    ReadDoorSysLines(c.lines, c.aliasUsage, caller);
    EXPECT_EQ(caller.fullName, c.fullName);
    EXPECT_EQ(caller.firstName, c.firstName);
    // The whole name stands on one line and is not split into a last name, even when it has two
    // words.
    EXPECT_EQ(caller.lastName, "");
    EXPECT_EQ(caller.commPort, c.port);
    EXPECT_EQ(caller.ansi, c.ansi);
    EXPECT_EQ(caller.speedText, "19200");
    EXPECT_EQ(caller.nodeNumber, 3);
    EXPECT_EQ(caller.location, "Springfield, IL");
    EXPECT_EQ(caller.securityLevel, 120);
    EXPECT_EQ(caller.minutesLeft, 52);
  }
}

// The node number is the fourth line, so a file of three lines must leave the 4 set beforehand,
// along with every later field.
TEST(DoorSysLines, EndingEarlyKeepsNodeAndDefaults) {
  CallerInfo caller;
  caller.nodeNumber = 4;
  caller.minutesLeft = 60;
  ReadDoorSysLines({"COM1:", "2400", "N"}, false, caller);
  EXPECT_EQ(caller.nodeNumber, 4);
  EXPECT_EQ(caller.minutesLeft, 60);
  EXPECT_EQ(caller.fullName, "");
  EXPECT_TRUE(caller.ansi);
}

TEST(Door32Lines, Table) {
  using Kind = platform::ConnectionRequest::Kind;
  struct Case {
    const char* name;
    Lines lines;
    bool aliasUsage;
    bool keepKind;
    Kind kind;
    int handle;
    std::string speed;
    int port;
    std::string fullName;
    int minutes;
    bool ansi;
    int node;
  };
  const Lines telnet = {"2",  "7", "115200", "Cool BBS v1.0", "12", "John Smith", "Jonny", "50",
                        "45", "1", "3"};
  Lines seconds = telnet;
  // 45 minutes written as seconds, 45 x 60. The reader converts nothing, so 2700 is expected back.
  seconds[8] = "2700";
  Lines zero_baud = telnet;
  // A remote caller must not end up with speed "0", so the fallback speed takes its place. A local
  // caller keeps "0", as the garbage case shows.
  zero_baud[2] = "0";
  Lines ascii = telnet;
  ascii[9] = "0";
  Lines local = telnet;
  local[0] = "0";
  local[1] = "0";
  Lines serial = telnet;
  serial[0] = "1";
  // Only the name can be used here. The other lines must leave the defaults: local, handle -1,
  // speed "0", 60 minutes, node 1 and ANSI on.
  Lines garbage = {"two", "x", "fast", "", "", "Ann", "", "lots", "forever", "ANSI", "one"};
  const Case cases[] = {
      {"telnet socket", telnet, false, false, Kind::kSocket, 7, "115200", 1, "John Smith", 45, true, 3},
      {"alias in use", telnet, true, false, Kind::kSocket, 7, "115200", 1, "Jonny", 45, true, 3},
      {"seconds in the minutes line are clamped", seconds, false, false, Kind::kSocket, 7, "115200", 1,
       "John Smith", 2700, true, 3},
      {"remote line at speed 0", zero_baud, false, false, Kind::kSocket, 7, kFallbackRemoteSpeed, 1,
       "John Smith", 45, true, 3},
      {"emulation 0 is ASCII", ascii, false, false, Kind::kSocket, 7, "115200", 1, "John Smith", 45, false,
       3},
      {"local", local, false, false, Kind::kLocal, 0, "115200", 0, "John Smith", 45, true, 3},
      {"serial", serial, false, false, Kind::kSerial, 7, "115200", 1, "John Smith", 45, true, 3},
      {"switch keeps its line", telnet, false, true, Kind::kStdio, -1, "115200", 1, "John Smith", 45, true,
       3},
      {"garbage", garbage, false, false, Kind::kLocal, -1, "0", 0, "Ann", 60, true, 1},
      {"empty file", {}, false, false, Kind::kLocal, -1, "0", 0, "", 60, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerInfo caller;
    caller.minutesLeft = 60;
    platform::ConnectionRequest connection;
    if (c.keepKind) connection.kind = Kind::kStdio;
    ReadDoor32Lines(c.lines, c.aliasUsage, caller, connection, c.keepKind);
    EXPECT_EQ(connection.kind, c.kind);
    EXPECT_EQ(connection.socket_handle, c.handle);
    EXPECT_EQ(caller.speedText, c.speed);
    EXPECT_EQ(caller.commPort, c.port);
    EXPECT_EQ(caller.fullName, c.fullName);
    // Without a blank, find() returns npos and substr() takes the whole name, so "Jonny" and the
    // empty name need no case of their own.
    EXPECT_EQ(caller.firstName, c.fullName.substr(0, c.fullName.find(' ')));
    EXPECT_EQ(caller.minutesLeft, c.minutes);
    EXPECT_EQ(caller.ansi, c.ansi);
    EXPECT_EQ(caller.nodeNumber, c.node);
  }
}

TEST(Door32Lines, BbsNameAndSecurity) {
  CallerInfo caller;
  platform::ConnectionRequest connection;
  ReadDoor32Lines({"2", "7", "38400", "Cool BBS v1.0", "12", "John Smith", "", "250", "45", "1", "3"}, true,
                  caller, connection, false);
  EXPECT_EQ(caller.bbsName, "Cool BBS v1.0");
  EXPECT_EQ(caller.securityLevel, 250);
  EXPECT_EQ(caller.fullName, "John Smith");  // an empty alias line keeps the real name
  // Comm type 2 sets the telnet flag as well as the socket kind.
  EXPECT_TRUE(connection.telnet);
}

}  // namespace
}  // namespace vel::door
