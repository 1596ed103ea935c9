/*
 * Appends a text picture of the chat to the configured capture file. AppendCapture leads:
 * CaptureBlock builds the whole picture as one string from its arguments alone, and Append writes
 * it in one call. Append's answer, 0 or an error number, decides between two beeps and a status
 * note with a log entry. Exceptions from the write and from the log entry are caught here, so a
 * full disk does not stop the chat.
 */
#include "door/tools/ScreenCapture.h"

#include <cstdio>

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "door/base/ActivityLog.h"
#include "door/base/DoorContext.h"
#include "door/base/StatusBar.h"
#include "platform/RunTimeError.h"

namespace vel::door {
namespace {

constexpr char kFullBlock = '\xDB';
constexpr char kUpperHalfBlock = '\xDF';
// Both layouts come out 79 columns wide: 77 + 2 corners for a split window, and 37 + 2 on each
// side of a one-column divider for the vertical one.
constexpr int kSplitInner = 77;
constexpr int kColumnInner = 37;

// Gives names to the six border characters, which ChatBorder holds by position: four corners, then
// horizontal, then vertical.
struct Border {
  char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
  explicit Border(const ChatBorder& b)
      : top_left(b[0]),
        top_right(b[1]),
        bottom_left(b[2]),
        bottom_right(b[3]),
        horizontal(b[4]),
        vertical(b[5]) {}
  std::string Top(int inner) const {
    return top_left + std::string(static_cast<std::size_t>(inner), horizontal) + top_right;
  }
  std::string Bottom(int inner) const {
    return bottom_left + std::string(static_cast<std::size_t>(inner), horizontal) + bottom_right;
  }
};

// Rows past the end read as empty, so a window with little text still gets its full height.
std::string Line(const std::vector<std::string>& lines, int index) {
  return index < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(index)] : std::string();
}

// Only lengthens: text already wider than the column is not cut and would push the divider to the
// right.
std::string Padded(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

std::string TwoDigits(int n) {
  // The remainder shortens the year, so 2031 prints as "31", and a minute of 5 prints as "05".
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

// Holds the door for about 200 ms, 100 for each tone; without the final Off the second tone would
// not be ended here.
void Beeps(DoorContext& door) {
  auto& speaker = door.host.speaker;
  speaker.Tone(500);
  door.host.clock.SleepMs(100);
  speaker.Tone(1000);
  door.host.clock.SleepMs(100);
  speaker.Off();
}

// 0, or the DOS error of the first step that failed.
int Append(const platform::FileSystem& files, const std::string& path, const std::string& block) {
  if (!files.Exists(path)) {
    // Created new, so a file that another node made meanwhile is kept.
    auto created = files.TryCreateNew(path);
    // Failing to create the file counts only if it is still absent; if another node made it in
    // between, the append below goes ahead.
    if (!created.file && !files.Exists(path)) return created.dos_error;
  }
  auto opened = files.TryOpenForAppend(path);
  if (!opened.file) return opened.dos_error;
  try {
    opened.file->Write(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()));
  } catch (const platform::RunTimeError& error) {
    return error.code();
  }
  return 0;
}

}  // namespace

std::string CaptureBlock(std::string_view product_and_version, const ChatBorder& chat_border,
                         const platform::LocalTime& now, const ChatText& text, bool split) {
  const Border border(chat_border);
  std::vector<std::string> lines;
  lines.push_back(std::string(product_and_version) + "- Screen Capture at " + TwoDigits(now.hour) + ":" +
                  TwoDigits(now.minute) + " on " + TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" +
                  TwoDigits(now.year));
  if (split) {
    // Split windows get no side borders, so their rows are written as they are, unpadded. The
    // solid bar follows the first window only, as a divider.
    for (const auto* window : {&text.first, &text.second}) {
      lines.push_back(border.Top(kSplitInner));
      for (int i = 0; i < kSplitWindowRows; ++i) lines.push_back(Line(*window, i));
      lines.push_back(border.Bottom(kSplitInner));
      if (window == &text.first) lines.push_back(std::string(79, kFullBlock));
    }
  } else {
    lines.push_back(border.Top(kColumnInner) + kFullBlock + border.Top(kColumnInner));
    const std::string v(1, border.vertical);
    for (int i = 0; i < kVerticalRows; ++i) {
      lines.push_back(v + Padded(Line(text.first, i), kColumnInner) + v + kFullBlock + v +
                      Padded(Line(text.second, i), kColumnInner) + v);
    }
    lines.push_back(border.Bottom(kColumnInner) + kUpperHalfBlock + border.Bottom(kColumnInner));
  }
  // The empty last line separates this capture from the next one appended to the same file.
  lines.emplace_back();
  std::string block;
  for (const auto& line : lines) block += line + "\r\n";
  return block;
}

void AppendCapture(DoorContext& door, bool split, const ChatText& text) {
  const std::string path = door.config.screenGrabFile.str();
  const std::string block = CaptureBlock(door.state.programName.str() + " v" + door.state.version.str(),
                                         door.config.chatBorder, door.host.clock.Now(), text, split);
  // An empty path is reported as file not found without touching the disk.
  const int error = path.empty() ? platform::doserr::kFileNotFound : Append(door.host.files, path, block);
  if (error == 0) {
    Beeps(door);
  } else {
    ShowStatusNote(door, " Screen capture not written to " + UpperCaseAscii(path) + " (error " +
                             std::to_string(error) + ")");
    try {
      LogStamped(door, std::string(kLogTag) + "Screen Capture Failed : " + UpperCaseAscii(path) + " (error " +
                           std::to_string(error) + ")");
    } catch (const platform::RunTimeError&) {
      // The log's disk may be the one that is full; the chat goes on all the same.
    }
  }
}

}  // namespace vel::door
