/*
 * Starts a chat's transcript file and appends lines to it. StartTranscript gathers a header from
 * the door's state and clock and hands it to Create, which tries names from TranscriptFileName
 * until one can be opened as a new file. The constructor then writes the header block and
 * LineCompleted adds one line per call, both through WriteText. Names, reason and chat text are
 * converted by Utf8 on their way in, while the path is used as it stands.
 */
#include "door/chat/ChatTranscript.h"

#include <cstdio>
#include <span>

#include "door/base/DoorContext.h"
#include "platform/terminal/TerminalText.h"

namespace vel::door::chat {
namespace {

// Names tried for chats that start in the same second on the same node
// before the transcript is given up.
constexpr int kNameAttempts = 10;

// The remainders keep a field to two digits, so the text fits the 16 bytes whatever the clock
// gives.
std::string Clock(const platform::LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

// Year first and zeros in front, so file names that begin with this sort by date.
std::string Date(const platform::LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year % 10000, t.month % 100, t.day % 100);
  return text;
}

std::string Utf8(std::string_view cp437) { return platform::terminal::Cp437TerminalText(cp437); }

}  // namespace

std::string TranscriptFileName(const platform::LocalTime& started, int node, int attempt) {
  std::string time = Clock(started);
  // 09:07:03 goes into the name as 090703; some systems do not allow a colon in a file name.
  std::erase(time, ':');
  return Date(started) + "-" + time + "-node" + std::to_string(node) +
         (attempt > 1 ? "-" + std::to_string(attempt) : "") + ".txt";
}

std::optional<ChatTranscript> ChatTranscript::Create(const platform::FileSystem& files,
                                                     const std::string& directory,
                                                     const TranscriptHeader& header, std::string* problem) {
  std::string dir = directory;
  // An empty directory stays empty: a slash added to it would turn a relative name into one at the
  // root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // The result is not looked at: a directory that could not be made shows up as a failed open
  // below.
  if (!dir.empty() && !files.DirectoryExists(dir)) files.MakeDirectory(directory);
  int error = 0;
  std::string path;
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    path = dir + TranscriptFileName(header.started, header.node, attempt);
    // The attempt to create decides whether a name is free; Exists is asked only after it has
    // failed, to tell a taken name from other errors.
    platform::OpenResult opened = files.TryCreateNewPrivate(path);
    if (opened.file) return ChatTranscript(std::move(*opened.file), path, header);
    error = opened.dos_error;
    // Only a name that is taken is worth another try.
    if (!files.Exists(path) && !files.DirectoryExists(path)) break;
  }
  *problem = "cannot create " + path + " (error " + std::to_string(error) + ")";
  return std::nullopt;
}

// file_ is initialised before the body runs, so the header can be written from here.
ChatTranscript::ChatTranscript(platform::File file, std::string path, const TranscriptHeader& header)
    : file_(std::move(file)),
      path_(std::move(path)),
      sysop_(Utf8(header.sysop)),
      caller_(Utf8(header.caller)) {
  WriteText("Chat transcript\nCaller: " + caller_ + "\nSysOp: " + sysop_ +
            "\nNode: " + std::to_string(header.node) +
            "\nReason: " + (header.reason.empty() ? std::string("(no page)") : Utf8(header.reason)) +
            "\nStarted: " + Date(header.started) + " " + Clock(header.started) + "\n\n");
}

// The two names were converted in the constructor; a second pass through Utf8 would garble letters
// beyond ASCII.
void ChatTranscript::LineCompleted(Speaker speaker, std::string_view text, const platform::LocalTime& at) {
  WriteText(Clock(at) + " " + (speaker == Speaker::kSysop ? sysop_ : caller_) + ": " + Utf8(text) + "\n");
}

// One write per line: what is written is in the file even when the door
// ends the next moment.
void ChatTranscript::WriteText(const std::string& text) {
  file_.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// nullopt has two causes, the setting being off or a failed Create, and the caller cannot tell
// them apart.
std::optional<ChatTranscript> StartTranscript(DoorContext& door) {
  if (!door.settings.transcripts) return std::nullopt;
  const auto& state = door.state;
  const TranscriptHeader header{.caller = state.caller.fullName.str(),
                                .sysop = state.sysopChatName.str(),
                                .node = state.caller.nodeNumber,
                                .reason = state.pageReason.str(),
                                .started = door.host.clock.Now()};
  std::string problem;
  auto transcript =
      ChatTranscript::Create(door.host.files, door.settings.transcriptDirectory, header, &problem);
  if (!transcript) LogStamped(door, std::string(kLogTag) + "No chat transcript: " + problem);
  return transcript;
}

}  // namespace vel::door::chat
