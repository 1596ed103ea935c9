#pragma once
// Posting the message text files that the external editor left in the
// current directory ("MSGTMP*") into the configured message base, one
// message per file. The screens around it belong to the leave-a-message flow.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ConfigRecord.h"

namespace vel::platform {
class Clock;
class FileSystem;
}  // namespace vel::platform

namespace vel::msgbase {

// The base path the writer factory understands: "J" + msgBasePath for a JAM
// base (one trailing "\" removed from config.msgBasePath, which keeps the
// change), or "H" + the board in three digits + msgBasePath ending in "\".
// A board outside 0..999 is written as 000, which no writer accepts.
std::string BuildBasePath(ConfigRecord& config);

// Every letter after a character that is not a letter (or at the start)
// upper-cased, every other letter lower-cased; letters are A-Z and a-z.
std::string NameCase(std::string_view name);

struct MessageAuthor {
  std::string_view full_name;    // the caller, from the drop file
  std::string_view page_reason;  // the subject
};

enum class PostOutcome {
  kWritten,            // WriteMessage ran; status holds its result
  kTextFileUnopened,   // the text file could not be opened
  kBaseUnopened,       // no writer for the base path, or OpenBase failed (status)
};

struct PostedFile {
  std::string text_file;
  std::string base_path;
  PostOutcome outcome = PostOutcome::kWritten;
  int status = 0;
  bool erased = false;

  // The console line for a failure ("\372 Unable to open ..."), empty after
  // a write: write errors are not shown to the caller.
  std::string ConsoleMessage() const;
};

// Posts each "MSGTMP*" file of the current directory in the order the
// directory search gives them; header texts changed by a directive carry over
// to the following files. on_message_written runs after every WriteMessage,
// whatever its result (the door counts the message in EXITINFO.BBS there).
// Directive lines "%A" (another base) and "%F" (another sender) come from the
// caller's editing session; they are consumed and have no effect, so that a
// caller can neither choose where the door writes nor post under another name.
std::vector<PostedFile> PostMessageFiles(platform::FileSystem& files, platform::Clock& clock, ConfigRecord& config,
                                         const MessageAuthor& author,
                                         const std::function<void()>& on_message_written);

}  // namespace vel::msgbase
