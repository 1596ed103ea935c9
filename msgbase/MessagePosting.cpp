#include "msgbase/MessagePosting.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/ProductInfo.h"
#include "msgbase/MessageTextReader.h"
#include "msgbase/MessageWriter.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/RunTimeError.h"

namespace vel::msgbase {
namespace {

constexpr std::size_t kMaxName = 50;
constexpr std::size_t kMaxSubject = 100;
constexpr int kMaxThreeDigitBoard = 999;
constexpr std::uint8_t kPublicAttribute = 64;
constexpr int kKeepAsideAttempts = 100;
constexpr const char* kTextFilePattern = "MSGTMP*";

// Plain range tests keep this independent of the locale and defined for negative char values;
// bytes above 127 are not letters.
bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

char UpperAscii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }
char LowerAscii(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

std::string Cut(std::string_view text, std::size_t max) { return std::string(text.substr(0, max)); }

// The header texts of the messages of one run; directives change them for
// the file they are in and every later one.
struct MessageState {
  std::string base_path;
  std::string from_name;
  std::string to_name;
  std::string subject;
  // PostMessageFiles replaces this with the configured value. Directives can only turn it on, so
  // after one "%P" the later files of the run are private too.
  bool is_private = true;
  bool erase_text = true;
};

// Handles a directive line; false when the line is text.
bool ApplyDirective(std::string_view line, MessageState& state) {
  // Only the first two characters decide, and the rest is taken as it stands, leading blanks
  // included: "%SHello" sets the subject "Hello", "%S Hello" sets " Hello". A lone "%" or an
  // unlisted second character, as in "%10", leaves the line as text.
  if (line.size() < 2 || line[0] != '%') return false;
  const std::string_view rest = line.substr(2);
  switch (UpperAscii(line[1])) {
    case 'A':  // another base: not the caller's to choose
    case 'F':  // another sender: not the caller's to choose
    case 'D':  // network addresses: a local message has none
    case 'O':
      return true;
    case 'E':
      state.erase_text = true;
      return true;
    case 'P':
      state.is_private = true;
      return true;
    case 'S':
      state.subject = Cut(rest, kMaxSubject);
      return true;
    case 'T':
      state.to_name = Cut(rest, kMaxName);
      return true;
    default:
      return false;
  }
}

// Whether the file holds a line the message would show: one with more than
// blanks that is not a directive. An editor that saves an empty message
// leaves no such line (at most a byte-order mark or blank lines), and nothing
// is posted for it; its directives still carry over to the later files. The
// file is read again from its start afterwards.
bool HoldsText(platform::File& file, MessageState& state, const PostingSettings& settings) {
  MessageTextReader reader(file);
  MessageState scanned = state;
  bool text = false;
  while (!text) {
    const std::optional<std::string> line = reader.NextLine();
    if (!line) break;
    if (settings.read_directives && ApplyDirective(*line, scanned)) continue;
    text = line->find_first_not_of(" \t") != std::string::npos;
  }
  file.Seek(0);
  if (!text) state = scanned;
  return text;
}

void WriteBody(MessageTextReader& reader, MessageWriter& writer, MessageState& state,
               const PostingSettings& settings) {
  const std::string program = std::string(kProgramName) + " v" + std::string(kVersion);
  writer.AddKludge("\x01PID: " + program);
  while (const std::optional<std::string> line = reader.NextLine()) {
    // With read_directives off, ApplyDirective is not even called, so the line stays text and the
    // state stays unchanged.
    if (!settings.read_directives || !ApplyDirective(*line, state)) writer.AddLine(*line);
  }
  if (settings.use_tearline) {
    writer.AddLine("--- " + program);
    writer.AddLine(" * Origin: " + settings.origin_line);
  }
}

// Must run after WriteBody, which may still change the subject, the recipient and the private
// flag.
void SetHeader(MessageWriter& writer, const MessageState& state, const platform::LocalTime& now) {
  writer.SetFrom(NameCase(state.from_name));
  writer.SetTo(NameCase(state.to_name));
  writer.SetSubject(state.subject);
  writer.SetPrivate(state.is_private);
  writer.SetDate(MessageDateText(now));
  writer.SetTime(MessageTimeText(now));
  writer.SetLocal(true);
}

PostedFile PostOneFile(platform::FileSystem& files, platform::Clock& clock, const std::string& name,
                       MessageState& state, const PostingSettings& settings,
                       const std::function<void()>& on_message_written) {
  PostedFile posted;
  posted.text_file = name;
  posted.base_path = state.base_path;
  platform::OpenResult text = files.TryOpen(name, platform::OpenMode::kRead);
  if (!text.file) {
    posted.outcome = PostOutcome::kTextFileUnopened;
    posted.status = text.dos_error;
  } else if (!HoldsText(*text.file, state, settings)) {
    posted.outcome = PostOutcome::kEmptyText;
  } else {
    std::unique_ptr<MessageWriter> writer = CreateMessageWriter(state.base_path, files, clock);
    const int opened = writer ? writer->OpenBase() : platform::doserr::kPathNotFound;
    if (opened != 0) {
      posted.outcome = PostOutcome::kBaseUnopened;
      posted.status = opened;
    } else {
      writer->StartMessage();
      MessageTextReader reader(*text.file);
      WriteBody(reader, *writer, state, settings);
      SetHeader(*writer, state, clock.Now());
      posted.status = writer->WriteMessage();
      if (on_message_written) on_message_written();
      writer->CloseBase();
    }
    text.file.reset();
  }
  if (!posted.posted()) {
    posted.kept_as = KeepTextFileAside(files, clock, name);
  } else if (state.erase_text) {
    posted.erased = files.Delete(name) == 0;
  }
  return posted;
}

}  // namespace

std::string BuildBasePath(const ConfigRecord& config) {
  std::string path = config.msgBasePath.str();
  if (config.useJamBase) {
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return "J" + path;
  }
  if (path.empty() || path.back() != '\\') path += '\\';
  const int board =
      config.boardNumber >= 0 && config.boardNumber <= kMaxThreeDigitBoard ? config.boardNumber : 0;
  std::string digits = std::to_string(board);
  digits.insert(0, 3 - digits.size(), '0');
  return "H" + digits + path;
}

PostingSettings PostingSettingsFrom(const ConfigRecord& config) {
  PostingSettings settings;
  settings.base_path = BuildBasePath(config);
  settings.to_name = config.aliasUsage ? config.sysopAlias.str() : config.sysopName.str();
  // "Private/Public" (0) leaves the choice to the door: a message to the
  // SysOp stays private unless the configuration says public.
  settings.is_private = config.messageAttribute != kPublicAttribute;
  settings.use_tearline = config.useTearline;
  settings.origin_line = config.originLine.str();
  return settings;
}

// Any character that is not a letter starts a new word: "o'BRIEN mcdonald" becomes "O'Brien
// Mcdonald", and "3rd" becomes "3Rd".
std::string NameCase(std::string_view name) {
  std::string result(name);
  bool after_letter = false;
  for (char& ch : result) {
    if (IsLetter(ch)) {
      ch = after_letter ? LowerAscii(ch) : UpperAscii(ch);
      after_letter = true;
    } else {
      after_letter = false;
    }
  }
  return result;
}

std::string PostedFile::ConsoleMessage() const {
  switch (outcome) {
    case PostOutcome::kTextFileUnopened:
      return "\xFA Unable to open msg text file: " + text_file;
    case PostOutcome::kBaseUnopened:
      return "\xFA Unable to open msg base: " + base_path;
    case PostOutcome::kEmptyText:
      return "\xFA Empty msg text file not posted: " + text_file;
    case PostOutcome::kWritten:
      break;
  }
  return {};
}

namespace {

// Puts the text under the unposted name for `name` that is still free:
// `place` gets each candidate in turn and answers 0 or a DOS error, access
// denied when the name is taken. The name it took, or empty.
std::string KeepUnderFreeName(platform::Clock& clock, const std::string& name,
                              const std::function<int(const std::string&)>& place) {
  const platform::LocalTime t = clock.Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year % 10000, t.month % 100, t.day % 100,
                t.hour % 100, t.minute % 100, t.second % 100);
  const std::string::size_type slash = name.find_last_of("\\/");
  const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = "Unposted-" + std::string(stamp) + "-" + name.substr(dir.size());
  for (int attempt = 1; attempt <= kKeepAsideAttempts; ++attempt) {
    const std::string kept = dir + base + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".txt";
    const int placed = place(kept);
    if (placed == 0) return kept;
    if (placed != platform::doserr::kAccessDenied) break;
  }
  return {};
}

}  // namespace

std::string KeepTextFileAside(const platform::FileSystem& files, platform::Clock& clock,
                              const std::string& name) {
  // A rename never replaces a file, so an older kept text stays too.
  return KeepUnderFreeName(clock, name, [&](const std::string& kept) { return files.Rename(name, kept); });
}

std::string KeepTextAside(const platform::FileSystem& files, platform::Clock& clock, const std::string& name,
                          std::string_view text) {
  return KeepUnderFreeName(clock, name, [&](const std::string& kept) {
    platform::OpenResult created = files.TryCreateNew(kept);
    if (!created.file) return created.dos_error;
    try {
      created.file->Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    } catch (const platform::RunTimeError& error) {
      // Half a text kept would pass for the whole of it.
      created.file.reset();
      files.Delete(kept);
      return error.code();
    }
    return 0;
  });
}

std::vector<std::pair<std::string, std::string>> KeepLeftoverTextFiles(const platform::FileSystem& files,
                                                                       platform::Clock& clock) {
  std::vector<std::pair<std::string, std::string>> kept;
  for (const std::string& name : files.Find("", kTextFilePattern))
    kept.emplace_back(name, KeepTextFileAside(files, clock, name));
  return kept;
}

std::vector<PostedFile> PostMessageFiles(platform::FileSystem& files, platform::Clock& clock,
                                         const PostingSettings& settings, const MessageAuthor& author,
                                         const std::function<void()>& on_message_written) {
  MessageState state;
  state.base_path = settings.base_path;
  // Cut copies the author's views into the state and shortens them by bytes, to the same limits
  // that the directives obey.
  state.from_name = Cut(author.full_name, kMaxName);
  state.to_name = Cut(settings.to_name, kMaxName);
  state.subject = Cut(author.page_reason, kMaxSubject);
  state.is_private = settings.is_private;

  std::vector<PostedFile> results;
  for (const std::string& name : files.Find("", kTextFilePattern)) {
    // Names must match exactly, case included. An excluded file stays where it is and gets no
    // entry in the results.
    if (std::find(settings.excluded_files.begin(), settings.excluded_files.end(), name) !=
        settings.excluded_files.end()) {
      continue;
    }
    results.push_back(PostOneFile(files, clock, name, state, settings, on_message_written));
  }
  return results;
}

}  // namespace vel::msgbase
