/*
 * Turns the console protocol's messages into bytes and back. The Encode functions build payloads
 * that AppendFrame wraps with type and length, while AppendCells writes a whole frame itself. On
 * the receiving side FrameReader takes bytes through Feed and cuts them into frames in Next, and
 * the Decode function for the frame's type reads the payload. The decoders check the length before
 * they read and give nothing for a payload that is too short. Texts have no length of their own:
 * they run to the end of the payload and so come last.
 */
#include "sysop_console/ConsoleProtocol.h"

#include <algorithm>

namespace vel::sysop_console {
namespace {

// Low byte first: 0x0102 goes out as 02 01.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Does no bounds check: the caller must know that bytes at and at + 1 are there.
std::uint16_t GetU16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

// A new FrameType must be listed here as well, or FrameReader::Next takes its first frame for a
// garbled stream.
bool IsKnownFrameType(std::uint8_t type) {
  switch (static_cast<FrameType>(type)) {
    case FrameType::kHello:
    case FrameType::kCells:
    case FrameType::kCursor:
    case FrameType::kTone:
    case FrameType::kBell:
    case FrameType::kAttach:
    case FrameType::kQuery:
    case FrameType::kKeys:
    case FrameType::kScrollLock:
    case FrameType::kTakeKeyboard:
    case FrameType::kDetach:
    case FrameType::kShellStart:
    case FrameType::kShellOutput:
    case FrameType::kShellEnd:
    case FrameType::kTerminal:
    case FrameType::kShellInput:
    case FrameType::kStatus:
    case FrameType::kWatch:
      return true;
  }
  return false;
}

void AppendFrame(std::vector<std::uint8_t>& out, FrameType type, std::span<const std::uint8_t> payload) {
  // The length field has 16 bits, so the payload is cut to what it can tell: of 70000 bytes 65535
  // go out, and the header still matches what follows it.
  const std::size_t size = std::min(payload.size(), kMaxPayload);
  out.push_back(static_cast<std::uint8_t>(type));
  PutU16(out, static_cast<std::uint16_t>(size));
  out.insert(out.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(size));
}

// Looks at no type byte itself: false means that an earlier Next found the stream garbled. Bytes
// of an unfinished frame stay in front of the new ones.
bool FrameReader::Feed(std::span<const std::uint8_t> bytes) {
  if (read_pos_ > 0 && read_pos_ == buffer_.size()) {
    buffer_.clear();
    read_pos_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return !garbled_;
}

// Gives one frame per call, so the caller repeats it until nothing comes back. Tone 440 is the
// five bytes 'T' B8 01... with its length first: 'T' 02 00 B8 01; with four of them here 4 < 3 +
// 2, nothing is consumed and the next Feed completes it.
std::optional<Frame> FrameReader::Next() {
  if (garbled_) return std::nullopt;
  const std::size_t available = buffer_.size() - read_pos_;
  if (available < kFrameHeaderSize) return std::nullopt;
  const std::span<const std::uint8_t> view(buffer_.data() + read_pos_, available);
  // Checked before the length is used: after an unknown type there is no telling where the next
  // frame starts, so the reader stays garbled for good.
  if (!IsKnownFrameType(view[0])) {
    garbled_ = true;
    return std::nullopt;
  }
  const std::size_t size = GetU16(view, 1);
  if (available < kFrameHeaderSize + size) return std::nullopt;
  Frame frame;
  frame.type = static_cast<FrameType>(view[0]);
  frame.payload.assign(view.begin() + kFrameHeaderSize,
                       view.begin() + static_cast<std::ptrdiff_t>(kFrameHeaderSize + size));
  // Only the position moves, which saves shifting the buffer for every frame; the storage is
  // emptied once all of it has been read.
  read_pos_ += kFrameHeaderSize + size;
  if (read_pos_ == buffer_.size()) {
    buffer_.clear();
    read_pos_ = 0;
  }
  return frame;
}

std::vector<std::uint8_t> EncodeHello(const HelloInfo& hello) {
  std::vector<std::uint8_t> out;
  PutU16(out, hello.version);
  PutU16(out, hello.node);
  // A waiting page and a running program without the keyboard give 1 | 4 = 5.
  out.push_back(static_cast<std::uint8_t>((hello.page_waiting ? 1 : 0) | (hello.has_keyboard ? 2 : 0) |
                                          (hello.shell_running ? 4 : 0)));
  out.insert(out.end(), hello.caller_name.begin(), hello.caller_name.end());
  return out;
}

// Five bytes are the fixed part, so a payload of exactly five is a Hello with an empty caller
// name. The version is handed on unchecked for the caller to compare.
std::optional<HelloInfo> DecodeHello(std::span<const std::uint8_t> payload) {
  if (payload.size() < 5) return std::nullopt;
  HelloInfo hello;
  hello.version = GetU16(payload, 0);
  hello.node = GetU16(payload, 2);
  hello.page_waiting = (payload[4] & 1) != 0;
  hello.has_keyboard = (payload[4] & 2) != 0;
  hello.shell_running = (payload[4] & 4) != 0;
  hello.caller_name.assign(payload.begin() + 5, payload.end());
  return hello;
}

std::vector<std::uint8_t> EncodeTerminal(const TerminalInfo& terminal) {
  std::vector<std::uint8_t> out;
  PutU16(out, terminal.rows);
  PutU16(out, terminal.columns);
  out.insert(out.end(), terminal.term.begin(), terminal.term.end());
  return out;
}

std::optional<TerminalInfo> DecodeTerminal(std::span<const std::uint8_t> payload) {
  if (payload.size() < 4) return std::nullopt;
  TerminalInfo terminal;
  terminal.rows = GetU16(payload, 0);
  terminal.columns = GetU16(payload, 2);
  if (terminal.rows == 0 || terminal.columns == 0) return std::nullopt;
  terminal.term.assign(payload.begin() + 4, payload.end());
  // A terminal name is a word; anything else is not passed to a program.
  const bool word = std::all_of(terminal.term.begin(), terminal.term.end(),
                                [](char c) { return c > ' ' && c < 0x7F && c != '='; });
  // Only the name is given up, the size still counts. Bytes of 0x80 and above fail the test
  // whether char is signed or not.
  if (!word) terminal.term.clear();
  return terminal;
}

std::vector<std::uint8_t> EncodeStatus(const StatusInfo& status) {
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>(status.activity));
  // Clamped before narrowing, which would otherwise wrap: 70000 becomes 65535 rather than 4464,
  // and a negative count becomes 0.
  PutU16(out, static_cast<std::uint16_t>(std::clamp(status.seconds_left, 0, 0xFFFF)));
  out.insert(out.end(), status.reason.begin(), status.reason.end());
  return out;
}

std::optional<StatusInfo> DecodeStatus(std::span<const std::uint8_t> payload) {
  // The length test comes first, so payload[0] is not read from an empty payload. The upper bound
  // keeps the cast below within the known activities.
  if (payload.size() < 3 || payload[0] > static_cast<std::uint8_t>(platform::DoorActivity::kLastActivity))
    return std::nullopt;
  StatusInfo status;
  status.activity = static_cast<platform::DoorActivity>(payload[0]);
  status.seconds_left = GetU16(payload, 1);
  status.reason.assign(payload.begin() + 3, payload.end());
  return status;
}

std::vector<std::uint8_t> EncodeVersion() {
  std::vector<std::uint8_t> out;
  PutU16(out, kConsoleProtocolVersion);
  return out;
}

std::optional<std::uint16_t> DecodeVersion(std::span<const std::uint8_t> payload) {
  if (payload.size() < 2) return std::nullopt;
  return GetU16(payload, 0);
}

// The column must lie on the screen, as the room left is worked out from it and then made
// unsigned. Five cells at column 79 of 80 are cut to 80 - 79 + 1 = 2, giving a payload of 2 + 2 *
// 2 = 6 bytes.
void AppendCells(std::vector<std::uint8_t>& out, int row, int column, std::span<const platform::Cell> cells) {
  const std::size_t fit =
      std::min(cells.size(), static_cast<std::size_t>(platform::kScreenWidth - column + 1));
  out.push_back(static_cast<std::uint8_t>(FrameType::kCells));
  PutU16(out, static_cast<std::uint16_t>(2 + 2 * fit));
  out.push_back(static_cast<std::uint8_t>(row));
  out.push_back(static_cast<std::uint8_t>(column));
  for (std::size_t i = 0; i < fit; ++i) {
    out.push_back(cells[i].ch);
    out.push_back(cells[i].attr);
  }
}

std::optional<CellRun> DecodeCells(std::span<const std::uint8_t> payload) {
  if (payload.size() < 2) return std::nullopt;
  CellRun run{payload[0], payload[1], {}};
  if (run.row < 1 || run.row > platform::kScreenHeight || run.column < 1 ||
      run.column > platform::kScreenWidth)
    return std::nullopt;
  const std::size_t fit = static_cast<std::size_t>(platform::kScreenWidth - run.column + 1);
  // Stops at the row's end even if more pairs were sent, and leaves out an odd last byte that has
  // no attribute.
  for (std::size_t i = 2; i + 1 < payload.size() && run.cells.size() < fit; i += 2)
    run.cells.push_back(platform::Cell{payload[i], payload[i + 1]});
  return run;
}

std::vector<std::uint8_t> EncodeCursor(const CursorInfo& cursor) {
  return {static_cast<std::uint8_t>(cursor.x), static_cast<std::uint8_t>(cursor.y),
          static_cast<std::uint8_t>(cursor.visible ? 1 : 0), static_cast<std::uint8_t>(cursor.blink ? 1 : 0)};
}

// Any value but 0 counts as true for the flags; x and y are passed on without a range check.
std::optional<CursorInfo> DecodeCursor(std::span<const std::uint8_t> payload) {
  if (payload.size() < 4) return std::nullopt;
  return CursorInfo{payload[0], payload[1], payload[2] != 0, payload[3] != 0};
}

std::vector<std::uint8_t> EncodeTone(int frequency_hz) {
  std::vector<std::uint8_t> out;
  // Clamped so that a frequency outside 16 bits cannot wrap into another tone; a negative one
  // becomes 0, which is silence.
  PutU16(out, static_cast<std::uint16_t>(std::clamp(frequency_hz, 0, 0xFFFF)));
  return out;
}

std::optional<int> DecodeTone(std::span<const std::uint8_t> payload) {
  if (payload.size() < 2) return std::nullopt;
  return GetU16(payload, 0);
}

std::vector<std::uint8_t> EncodeByte(std::uint8_t value) { return {value}; }

std::optional<std::uint8_t> DecodeByte(std::span<const std::uint8_t> payload) {
  if (payload.empty()) return std::nullopt;
  return payload[0];
}

}  // namespace vel::sysop_console
