#pragma once
// What a running door and an attached console say to each other over the
// door's console socket. Every message is a frame: one type byte, a 16-bit
// little-endian payload length, the payload. The door speaks first on every
// connection with a Hello that carries the protocol version; a console that
// sees another version leaves. Bump kConsoleProtocolVersion on any change of
// a frame's meaning or layout. Every frame is encoded and decoded here, by the
// door and the console alike; a decoder gives nothing for a payload too short.
//
// Door to console:
//   Hello   version u16, node u16, flags u8 (bit 0 a page is waiting, bit 1
//           this console has the keyboard, bit 2 a program runs for a
//           console), caller name (rest of payload)
//   Cells   row u8 (1..25), column u8 (1..80), then (byte, attribute) pairs:
//           a run of changed cells of one row
//   Cursor  x u8, y u8, visible u8, blink u8 (1 = attribute bit 7 blinks)
//   Tone    frequency u16 (0 = silence): the door's speaker, to sound here
//   Bell    empty: the screen's bell
//   ShellStart  announcement (code page 437, rest of payload): a program now
//           runs on a terminal of its own for this console only (ALT-J's
//           shell); until ShellEnd the console passes its terminal through
//   ShellOutput the program's terminal output, bytes as written
//   ShellEnd    exit code u8: the program has ended; the door's screen again
//   Status  activity u8 (0 in the door, 1 paging, 2 chatting, 3 the SysOp in
//           a shell, 4 leaving a message), seconds left of the page u16,
//           the page's reason (code page 437, rest of payload): to watching
//           consoles only, whenever it changes
// Console to door:
//   Attach  version u16: show me the screen and take my keys (a full screen
//           of Cells follows at once)
//   Query   version u16: send one Hello and close (for listings)
//   Keys    DOS key codes (0 + scan code for an extended key)
//   ScrollLock  state u8
//   TakeKeyboard  empty: from now on this console types
//   Detach  empty
//   Terminal  rows u16, columns u16, TERM (rest of payload): this console
//           can show a program of its own on a terminal of that size; sent
//           after Attach and again when the size changes
//   ShellInput  bytes typed at the program's terminal
//   Watch   version u16: keep me told of the Hello and the Status, never of
//           the screen (a watch over all nodes)

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ConsoleService.h"
#include "platform/Screen.h"

namespace vel::sysop_console {

inline constexpr std::uint16_t kConsoleProtocolVersion = 3;
inline constexpr std::size_t kFrameHeaderSize = 3;
inline constexpr std::size_t kMaxPayload = 0xFFFF;

enum class FrameType : std::uint8_t {
  kHello = 'H',
  kCells = 'C',
  kCursor = 'U',
  kTone = 'T',
  kBell = 'B',
  kAttach = 'a',
  kQuery = 'q',
  kKeys = 'k',
  kScrollLock = 's',
  kTakeKeyboard = 't',
  kDetach = 'd',
  kShellStart = 'S',
  kShellOutput = 'O',
  kShellEnd = 'E',
  kTerminal = 'w',
  kShellInput = 'i',
  kStatus = 'D',
  kWatch = 'v',
};

struct Frame {
  FrameType type = FrameType::kHello;
  std::vector<std::uint8_t> payload;
};

// Appends one frame to out; a payload over kMaxPayload is the caller's error
// and is cut.
void AppendFrame(std::vector<std::uint8_t>& out, FrameType type, std::span<const std::uint8_t> payload);

// Collects frames from a byte stream that arrives in pieces.
class FrameReader {
 public:
  // False when the stream is garbled (an unknown type byte); the peer is then
  // dropped, since nothing after it can be trusted.
  bool Feed(std::span<const std::uint8_t> bytes);
  std::optional<Frame> Next();

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t read_pos_ = 0;
  bool garbled_ = false;
};

struct HelloInfo {
  std::uint16_t version = kConsoleProtocolVersion;
  std::uint16_t node = 0;
  bool page_waiting = false;
  bool has_keyboard = false;
  bool shell_running = false;  // a program (ALT-J's shell) runs for a console
  std::string caller_name;
};

std::vector<std::uint8_t> EncodeHello(const HelloInfo& hello);
std::optional<HelloInfo> DecodeHello(std::span<const std::uint8_t> payload);

// What a console's terminal is (the Terminal frame).
struct TerminalInfo {
  std::uint16_t rows = 25;
  std::uint16_t columns = 80;
  std::string term;
};

std::vector<std::uint8_t> EncodeTerminal(const TerminalInfo& terminal);
// Nothing for a short payload or a size of 0.
std::optional<TerminalInfo> DecodeTerminal(std::span<const std::uint8_t> payload);

// What the door is doing (Status), as the door's consoles are told it.
using StatusInfo = platform::DoorStatus;
std::vector<std::uint8_t> EncodeStatus(const StatusInfo& status);
// Nothing for a short payload or an activity this version does not know.
std::optional<StatusInfo> DecodeStatus(std::span<const std::uint8_t> payload);

std::vector<std::uint8_t> EncodeVersion();
std::optional<std::uint16_t> DecodeVersion(std::span<const std::uint8_t> payload);

// A run of cells of one row (Cells): row 1..25, column 1..80, and the cells
// from there on. A run that would leave the row is cut at its end.
struct CellRun {
  int row = 1;
  int column = 1;
  std::vector<platform::Cell> cells;
};
void AppendCells(std::vector<std::uint8_t>& out, int row, int column, std::span<const platform::Cell> cells);
// Nothing for a row or column off the screen.
std::optional<CellRun> DecodeCells(std::span<const std::uint8_t> payload);

struct CursorInfo {
  int x = 1;
  int y = 1;
  bool visible = true;
  bool blink = true;  // attribute bit 7 blinks; else it brightens the background
};
std::vector<std::uint8_t> EncodeCursor(const CursorInfo& cursor);
std::optional<CursorInfo> DecodeCursor(std::span<const std::uint8_t> payload);

// Tone: a frequency in Hz, 0 for silence.
std::vector<std::uint8_t> EncodeTone(int frequency_hz);
std::optional<int> DecodeTone(std::span<const std::uint8_t> payload);

// ShellEnd's exit code, ScrollLock's state: one byte.
std::vector<std::uint8_t> EncodeByte(std::uint8_t value);
std::optional<std::uint8_t> DecodeByte(std::span<const std::uint8_t> payload);

// Keys, ShellStart, ShellOutput and ShellInput carry their bytes as they
// stand; Bell, TakeKeyboard and Detach carry nothing.

bool IsKnownFrameType(std::uint8_t type);

}  // namespace vel::sysop_console
