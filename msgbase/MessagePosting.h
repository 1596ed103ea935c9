#pragma once
// Posting the message text files that the external editor left in the
// current directory ("MSGTMP*") into the configured message base, one
// message per file. The screens around it belong to the leave-a-message flow.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ConfigRecord.h"

namespace vel::platform {
class Clock;
class FileSystem;
}  // namespace vel::platform

namespace vel::msgbase {

// What the posting needs of the configuration, taken once; the
// configuration itself is not changed.
struct PostingSettings {
  std::string base_path;  // for the writer factory, from BuildBasePath
  std::string to_name;    // sysopAlias with aliasUsage, else sysopName
  bool is_private = true;
  bool use_tearline = false;
  std::string origin_line;
  // False for texts the door's own editor wrote: a line the caller typed
  // that starts with "%" is text there, never a directive.
  bool read_directives = true;
  // Text files that are not posted (left by an earlier call and not movable).
  std::vector<std::string> excluded_files;
};
PostingSettings PostingSettingsFrom(const ConfigRecord& config);

// The base path the writer factory understands: "J" + msgBasePath without
// one trailing "\" for a JAM base, or "H" + the board in three digits +
// msgBasePath ending in "\". A board outside 0..999 is written as 000, which
// no writer accepts.
std::string BuildBasePath(const ConfigRecord& config);

// Every letter after a character that is not a letter (or at the start)
// upper-cased, every other letter lower-cased; letters are A-Z and a-z.
std::string NameCase(std::string_view name);

struct MessageAuthor {
  std::string_view full_name;    // the caller, from the drop file
  std::string_view page_reason;  // the subject
};

enum class PostOutcome {
  kWritten,           // WriteMessage ran; status holds its result
  kTextFileUnopened,  // the text file could not be opened
  kBaseUnopened,      // no writer for the base path, or OpenBase failed (status)
  kEmptyText,         // nothing but blank lines and directives: no message
};

struct PostedFile {
  std::string text_file;
  std::string base_path;
  PostOutcome outcome = PostOutcome::kWritten;
  int status = 0;
  bool erased = false;
  // The name the text file was kept under when it was not posted; empty
  // after a posting, or when it could not be moved (then it stays as it is).
  std::string kept_as;

  bool posted() const { return outcome == PostOutcome::kWritten && status == 0; }
  // The console line for a file that was not written ("\372 Unable to open
  // ...", an empty text), empty after a write: write errors are not shown.
  std::string ConsoleMessage() const;
};

// Moves a message text file out of the way under a name that no longer
// matches "MSGTMP*" ("Unposted-YYYYMMDD-HHMMSS-" + name + ".txt" in the same
// directory, a number added when that is taken), so that no later posting
// picks it up and nothing is lost. The new name, or empty when it could not
// be moved.
std::string KeepTextFileAside(const platform::FileSystem& files, platform::Clock& clock,
                              const std::string& name);
// The same for a text that has no file yet (the door's own editor, whose
// caller's call ended before he saved): it is written under the name a file
// `name` would be kept as, never over another file.
std::string KeepTextAside(const platform::FileSystem& files, platform::Clock& clock, const std::string& name,
                          std::string_view text);

// Every "MSGTMP*" file of the current directory kept aside: text left by an
// earlier call is not this caller's. The old and the new names.
std::vector<std::pair<std::string, std::string>> KeepLeftoverTextFiles(const platform::FileSystem& files,
                                                                       platform::Clock& clock);

// Posts each "MSGTMP*" file of the current directory in the order the
// directory search gives them; header texts changed by a directive carry over
// to the following files. on_message_written runs after every WriteMessage,
// whatever its result (the door counts the message in EXITINFO.BBS there).
// A posted file is erased; one that was not posted (base missing or refused,
// lock not obtained, write failed, or a text without a line to show) is kept
// aside, so the caller's text is not lost. Directive lines "%A" (another base) and "%F" (another sender) come
// from the caller's editing session; they are consumed and have no effect, so
// that a caller can neither choose where the door writes nor post under
// another name.
std::vector<PostedFile> PostMessageFiles(platform::FileSystem& files, platform::Clock& clock,
                                         const PostingSettings& settings, const MessageAuthor& author,
                                         const std::function<void()>& on_message_written);

}  // namespace vel::msgbase
