#pragma once
// DOS-style files on the host. Paths may use "\" or "/", every component is
// matched without regard to case (so "ExitInfo.BBS" finds exitinfo.bbs), and a
// drive letter "C:" maps to the directory named by VELMORA_DRIVE_C (unset: the
// letter is dropped and the rest of the path is used as it stands). Relative
// paths are taken from the FileSystem's current directory, never from the
// process's, so that tests run side by side.
//
// Every open is deny-none. Locks are one-byte open-file-description locks: a
// refused lock reports DOS error 33 (lock violation).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DosErrors.h"
#include "platform/Termination.h"

namespace vel::platform {

class Environment;

enum class OpenMode { kRead, kReadWrite, kWrite };

class File {
 public:
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Reads up to buffer.size() bytes at the position; fewer at the end of the file.
  std::size_t Read(std::span<std::uint8_t> buffer);
  // Writes all bytes at the position or throws RunTimeError (disk write error).
  void Write(std::span<const std::uint8_t> bytes);
  void Seek(std::uint64_t position);
  void SeekEnd();
  std::uint64_t Position() const;
  std::uint64_t Size() const;
  void Truncate(std::uint64_t size);
  // Forces the data to the disk (DOS commit).
  void Commit();
  // 0, or a DOS error number (33 when another holder has the byte locked).
  int LockByte(std::uint64_t offset);
  int UnlockByte(std::uint64_t offset);
  // The same for `length` bytes from offset, taken or refused as one region.
  int LockRegion(std::uint64_t offset, std::uint64_t length);
  int UnlockRegion(std::uint64_t offset, std::uint64_t length);
  const std::string& host_path() const { return host_path_; }
  // The file system's termination: a read or write that a signal interrupts
  // is not tried again once the program is asked to end.
  const Termination& termination() const { return *termination_; }

 private:
  friend class FileSystem;
  File(int fd, std::string host_path, const Termination& termination);
  void Close() noexcept;
  int fd_ = -1;
  std::string host_path_;
  const Termination* termination_;
};

struct OpenResult {
  std::optional<File> file;
  int dos_error = 0;  // 0 when file holds the open file
};

// The process's current directory as the host names it, "." when it cannot
// be told: where a FileSystem's relative paths start.
std::string CurrentDirectory();

class FileSystem {
 public:
  // termination: the host's, which ends the text readers and the retries of
  // an interrupted read or write.
  FileSystem(std::string current_dir, const Environment& env, const Termination& termination);

  // The host path a DOS path names: existing components matched case-blind,
  // missing ones kept as written.
  std::string HostPath(std::string_view dos_path) const;
  const std::string& current_dir() const { return current_dir_; }

  // Only a regular file (also through a link) is a file here: a directory,
  // a FIFO, a device or a link that leads nowhere counts as no file, and
  // the opens below refuse it (access denied) without waiting on it.
  bool Exists(std::string_view dos_path) const;
  bool DirectoryExists(std::string_view dos_path) const;
  std::optional<std::uint64_t> SizeOf(std::string_view dos_path) const;

  // Expected failures come back as a DOS error number.
  OpenResult TryOpen(std::string_view dos_path, OpenMode mode) const;
  // Creates or truncates; never through a link that leads nowhere.
  OpenResult TryCreate(std::string_view dos_path) const;
  // Creates a file only when none of that name exists (DOS function 5Bh), so
  // that a file another program has just made is never truncated.
  OpenResult TryCreateNew(std::string_view dos_path) const;
  // The same for a file only its owner may read or write (a chat's
  // transcript), whatever the umask.
  OpenResult TryCreateNewPrivate(std::string_view dos_path) const;
  // The same, throwing RunTimeError on failure.
  File Open(std::string_view dos_path, OpenMode mode) const;
  File Create(std::string_view dos_path) const;
  // Opens for writing at the end: each write lands at the end of the file as
  // it is at that moment, in one step, also while other programs append.
  OpenResult TryOpenForAppend(std::string_view dos_path) const;

  // What clearing DOS's read-only attribute means here: a regular file of
  // this user's that he may not write gets his own write right. Nothing
  // else changes: the group and others keep theirs, and another user's file
  // is left as it is. True when the right was added.
  bool LetOwnerWrite(std::string_view dos_path) const;
  int Delete(std::string_view dos_path) const;                   // 0 or DOS error
  int Rename(std::string_view from, std::string_view to) const;  // 0 or DOS error
  int MakeDirectory(std::string_view dos_path) const;            // 0 or DOS error
  // Saves a file so that a failure at any point leaves the file as it was,
  // byte for byte: `write` fills a new file beside it, which is committed to
  // the disk and then takes its place in one step. The new file is created
  // exclusively (never through a link; "<name>.$$$" when that name is free),
  // and gets the old file's owner, group and access rights before anything
  // is written into it. A file that is a link is saved where the link
  // points, so the link stays and every node that shares the file sees the
  // new one. Refuses (RunTimeError) a file that is not a regular file or a
  // link to one, and a link that leads nowhere.
  void SaveReplacing(std::string_view dos_path, const std::function<void(File&)>& write) const;

  // Names (not paths) of the files in a directory that match a DOS wildcard
  // pattern ("MSGTMP*", "*.VEL"), case-blind, sorted.
  std::vector<std::string> Find(std::string_view dos_dir, std::string_view pattern) const;
  // Creates a new file with a unique name in the directory (DOS function 5Ah);
  // the name comes back as a DOS path: dos_dir, a separator, eight hex digits.
  std::pair<File, std::string> CreateUnique(std::string_view dos_dir) const;

 private:
  OpenResult OpenHost(const std::string& host_path, int flags) const;
  std::string current_dir_;
  const Environment& env_;
  const Termination& termination_;
};

// The UTF-8 byte-order mark some editors put at the start of a text file;
// every text reader steps over it, so that the first line reads as written.
inline constexpr std::array<std::uint8_t, 3> kUtf8ByteOrderMark = {0xEF, 0xBB, 0xBF};

// The longest line a text reader keeps; the rest of a longer line is
// dropped, so that a file without line ends cannot fill the memory.
inline constexpr std::size_t kMaxTextLineLength = 64 * 1024;

// Reads a text file the way a DOS program's line reader does: lines end with
// CR LF, LF or a lone CR; a missing last line end is fine; Ctrl-Z ends the text.
// NUL and other bytes stay in the line as they are. A leading byte-order
// mark is skipped; lines are cut to kMaxTextLineLength. Reading stops at a
// termination request (the file's, see File::termination).
//
// One line at a time, reading the file only as far as that line: what lists
// a file of any size holds one chunk of it and one line.
class TextLineReader {
 public:
  explicit TextLineReader(File& file) : file_(file) {}
  // Nothing once the text has ended.
  std::optional<std::string> Next();

 private:
  File& file_;
  std::array<std::uint8_t, 4096> chunk_{};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool first_chunk_ = true;
  bool after_cr_ = false;
  bool ended_ = false;
};

// The same, the lines of the whole file (or its first max_lines) at once.
std::vector<std::string> ReadTextLines(File& file, std::size_t max_lines = SIZE_MAX);

// Whether bytes (the start of a text file) begin with the byte-order mark.
bool StartsWithByteOrderMark(std::span<const std::uint8_t> bytes);

// Whether a file name matches a DOS wildcard pattern, case-blind. Name and
// extension (after the last dot) are matched separately: "*.*" matches every
// name, "MSGTMP*" only names without an extension, "?" also matches nothing at
// the end of a part, and whatever follows a "*" in the same part is ignored.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

}  // namespace vel::platform
