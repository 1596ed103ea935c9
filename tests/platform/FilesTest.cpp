/*
 * Runs the DOS-style file layer against real files in a temporary directory. Touch lays files down
 * under exact host names, the tests then reach them through FileSystem by DOS paths in other
 * spellings, and Host gives the host path to compare with. Failures are checked as DOS error
 * numbers, which the Try calls return and Open and Write throw inside a RunTimeError. Later tests
 * go on to byte locks, within one process and across a fork, and to reading text line by line. The
 * cases that differ only in letter case need a host file system that tells case apart.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/RunTimeError.h"
#include "platform/testing/SettableTermination.h"
#include "platform/testing/TempDirectory.h"

namespace vel::platform {
namespace {

namespace fs = std::filesystem;

// Gives a test its own empty root directory, environment and termination flag, so that no test
// sees another's files.
class FilesTest : public ::testing::Test {
 protected:
  // Creates missing parent directories first, because the stream would not. A second call with the
  // same name replaces the content, which the table of text cases relies on.
  void Touch(const std::string& relative, std::string_view content = {}) {
    fs::path p = fs::path(dir_.path()) / relative;
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are there for the next call. Binary mode leaves CR, LF and Ctrl-Z as given.
    std::ofstream(p, std::ios::binary) << content;
  }
  // Joins by plain text and does no lookup, so the case of the letters must be the one expected on
  // the host.
  std::string Host(const std::string& relative) const { return dir_.path() + "/" + relative; }

  testing::TempDirectory dir_;
  MapEnvironment env_;
  testing::SettableTermination termination_;
  // Stays last: members are built in the order of declaration, and this one is built from the
  // three above. Tests change env_ and termination_ afterwards and expect files_ to notice.
  FileSystem files_{dir_.path(), env_, termination_};
};

TEST_F(FilesTest, ResolvesDosPathsCaseBlindComponentByComponent) {
  Touch("ra/Node1/exitinfo.bbs");
  Touch("drive_d/Msgbase/MSGINFO.BBS");
  // Three names that DOS cannot tell apart. An exact spelling picks its own file; dUP.TXT fits
  // none exactly and must give DUP.TXT, which is also the first of the three in byte order.
  Touch("dup/DUP.TXT");
  Touch("dup/dup.txt");
  Touch("dup/Dup.Txt");
  env_.Set("VELMORA_DRIVE_D", Host("drive_d"));
  std::string upper_root = dir_.path();
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& c : upper_root) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  struct Case {
    std::string dos_path;
    std::string host_path;
  } cases[] = {
      {"RA\\NODE1\\EXITINFO.BBS", Host("ra/Node1/exitinfo.bbs")},
      {"ra/node1/ExitInfo.BBS", Host("ra/Node1/exitinfo.bbs")},
      {".\\Ra\\.\\nODE1\\\\exitinfo.bbs", Host("ra/Node1/exitinfo.bbs")},
      {"RA\\NODE1\\", Host("ra/Node1")},
      {"RA\\NODE1\\New.Txt", Host("ra/Node1/New.Txt")},
      {"RA\\NODE2\\EXITINFO.BBS", Host("ra/NODE2/EXITINFO.BBS")},
      {"D:\\MSGBASE\\msginfo.bbs", Host("drive_d/Msgbase/MSGINFO.BBS")},
      {"d:msgbase/MSGINFO.BBS", Host("drive_d/Msgbase/MSGINFO.BBS")},
      {"C:RA\\NODE1", Host("ra/Node1")},
      {"C:" + upper_root + "\\RA\\Node1\\EXITINFO.BBS", Host("ra/Node1/exitinfo.bbs")},
      {"DUP\\DUP.TXT", Host("dup/DUP.TXT")},
      {"DUP\\dup.txt", Host("dup/dup.txt")},
      {"DUP\\dUP.TXT", Host("dup/DUP.TXT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    EXPECT_EQ(files_.HostPath(c.dos_path), c.host_path);
  }
}

// The directory a program starts in is named whole however deep it lies:
// deeper than the first buffer its name is read into.
TEST_F(FilesTest, CurrentDirectoryIsNamedWholeAtAnyDepth) {
  // A round adds 41 characters, so a shorter root ends up between 600 and 640 long. The length
  // comes from many short components because common file systems limit a single name to 255 bytes.
  std::string deep = dir_.path();
  while (deep.size() < 600) deep += "/" + std::string(40, 'd');
  fs::create_directories(deep);
  const fs::path before = fs::current_path();
  fs::current_path(deep);
  const std::string named = CurrentDirectory();
  // The current directory belongs to the whole process, so it is put back before the check,
  // whatever the check then says.
  fs::current_path(before);
  // The temporary directory may be reached through a symbolic link, so the expected name is the
  // one with links resolved.
  EXPECT_EQ(named, fs::canonical(deep).string());
}

TEST_F(FilesTest, OpenFailuresGiveDosErrorNumbers) {
  Touch("ra/present.dat", "x");
  // The two not-found errors differ by what is missing: the last name gives kFileNotFound, a
  // directory on the way gives kPathNotFound. A regular file used as a directory counts as a
  // missing path, and opening a directory itself is denied.
  struct Case {
    std::string dos_path;
    int dos_error;
  } cases[] = {
      {"RA\\PRESENT.DAT", 0},
      {"RA\\ABSENT.DAT", doserr::kFileNotFound},
      {"NOWHERE\\ABSENT.DAT", doserr::kPathNotFound},
      {"RA\\PRESENT.DAT\\X", doserr::kPathNotFound},
      {"RA", doserr::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    EXPECT_EQ(files_.TryOpen(c.dos_path, OpenMode::kReadWrite).dos_error, c.dos_error);
  }
  EXPECT_EQ(files_.TryCreate("NOWHERE\\NEW.DAT").dos_error, doserr::kPathNotFound);
  try {
    files_.Open("RA\\ABSENT.DAT", OpenMode::kRead);
    // FAIL records the failure and returns from the test, so an Open that does not throw cannot
    // pass unnoticed.
    FAIL() << "no exception";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code(), doserr::kFileNotFound);
  }
}

// What is not a regular file is no file: it is not found, and every open
// refuses it at once, without waiting for a writer of a FIFO or reading a
// device without end; nothing is made through a link that leads nowhere.
TEST_F(FilesTest, OnlyRegularFilesAreFiles) {
  Touch("dir/inside.txt");
  ASSERT_EQ(::mkfifo(Host("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", Host("zero"));
  fs::create_symlink("nowhere/file", Host("dangling"));
  for (const char* name : {"dir", "fifo", "zero", "dangling"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(files_.Exists(name));
    EXPECT_FALSE(files_.SizeOf(name).has_value());
    for (const OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite, OpenMode::kWrite}) {
      // Asks just for some error, as the number may differ with the kind of entry and the mode.
      EXPECT_NE(files_.TryOpen(name, mode).dos_error, 0);
    }
    EXPECT_NE(files_.TryOpenForAppend(name).dos_error, 0);
    EXPECT_NE(files_.TryCreate(name).dos_error, 0);
    EXPECT_NE(files_.TryCreateNew(name).dos_error, 0);
    EXPECT_THROW(files_.Open(name, OpenMode::kRead), RunTimeError);
  }
  EXPECT_FALSE(fs::exists(Host("nowhere")));
  // The create calls above must have left the FIFO in place instead of putting a regular file
  // there.
  EXPECT_TRUE(fs::is_fifo(Host("fifo")));
}

TEST_F(FilesTest, CreateNewLeavesAnExistingFileAsItIs) {
  Touch("ra/MSGINFO.BBS", "kept");
  EXPECT_NE(files_.TryCreateNew("RA\\msginfo.bbs").dos_error, 0);
  // Four bytes is the length of "kept": the refused call, made with another spelling, neither
  // emptied the file nor made a second one beside it.
  EXPECT_EQ(files_.SizeOf("RA\\MSGINFO.BBS"), 4u);
  OpenResult created = files_.TryCreateNew("RA\\new.dat");
  ASSERT_TRUE(created.file);
  // A new file gets its name as typed, here in lower case, and is found again by the upper-case
  // one.
  EXPECT_EQ(files_.HostPath("RA\\NEW.DAT"), Host("ra/new.dat"));
}

TEST_F(FilesTest, ReadWriteSizeTruncateAndCommit) {
  File f = files_.Create("DATA.BIN");
  const std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5};
  f.Write(bytes);
  f.Commit();
  EXPECT_EQ(f.Size(), 5u);
  EXPECT_EQ(files_.SizeOf("data.bin"), 5u);
  // From offset 3 of 5 bytes, two are left: the read into 8 bytes returns 2 and starts with the
  // value 4. The next read returns 0, which is how the end of the file shows.
  f.Seek(3);
  std::uint8_t buffer[8] = {};
  EXPECT_EQ(f.Read(buffer), 2u);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(f.Read(buffer), 0u);
  f.Truncate(2);
  EXPECT_EQ(f.Size(), 2u);
  // The reads left the position at 5, past the new end, so the move to the end is what brings it
  // to 2.
  f.SeekEnd();
  EXPECT_EQ(f.Position(), 2u);

  File reader = files_.Open("Data.Bin", OpenMode::kRead);
  try {
    // Opening for reading succeeds; the mode is enforced at the write, which throws instead of
    // returning a count.
    reader.Write(bytes);
    FAIL() << "no exception";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code(), doserr::kDiskWriteError);
  }
}

TEST_F(FilesTest, DeleteRenameAndDirectories) {
  Touch("Old.Txt", "a");
  Touch("Taken.Txt", "b");
  // Unlike POSIX rename, which replaces the target, this must refuse a name already taken. Both
  // files have to survive, since OLD.TXT is renamed for real two lines on.
  EXPECT_EQ(files_.Rename("OLD.TXT", "TAKEN.TXT"), doserr::kAccessDenied);
  EXPECT_EQ(files_.Rename("ABSENT.TXT", "NEW.TXT"), doserr::kFileNotFound);
  EXPECT_EQ(files_.Rename("OLD.TXT", "NEW.TXT"), 0);
  EXPECT_TRUE(fs::exists(Host("NEW.TXT")));
  EXPECT_FALSE(files_.Exists("old.txt"));

  EXPECT_EQ(files_.MakeDirectory("SUB"), 0);
  // An existing directory in another spelling blocks the new one; otherwise SUB and sub would
  // stand side by side on the host.
  EXPECT_EQ(files_.MakeDirectory("sub"), doserr::kAccessDenied);
  EXPECT_TRUE(files_.DirectoryExists("Sub"));
  EXPECT_FALSE(files_.Exists("Sub"));
  // Delete is for files: even an empty directory is denied, not removed.
  EXPECT_EQ(files_.Delete("SUB"), doserr::kAccessDenied);

  EXPECT_EQ(files_.Delete("new.txt"), 0);
  EXPECT_EQ(files_.Delete("new.txt"), doserr::kFileNotFound);
  EXPECT_EQ(files_.Delete("NOWHERE\\new.txt"), doserr::kPathNotFound);
}

TEST_F(FilesTest, CreateUniqueMakesDistinctNewFiles) {
  fs::create_directories(Host("Work"));
  auto [first, first_name] = files_.CreateUnique("WORK");
  // The trailing backslash must not be doubled or change where the file is made.
  auto [second, second_name] = files_.CreateUnique("WORK\\");
  EXPECT_NE(first_name, second_name);
  EXPECT_EQ(first_name.substr(0, 5), "WORK\\");
  EXPECT_EQ(first_name.size(), 13u);
  EXPECT_TRUE(files_.Exists(first_name));
  EXPECT_TRUE(files_.Exists(second_name));
  EXPECT_EQ(first.Size(), 0u);
}

TEST(DosPattern, MatchesAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "Page.Vel", true},
      {"*", "README", true},
      {"*", "PAGE.VEL", false},
      {"*.VEL", "page.vel", true},
      {"*.VEL", "PAGE.VELX", false},
      {"*.VEL", "PAGE", false},
      {"MSGTMP*", "MSGTMP", true},
      {"MSGTMP*", "msgtmp1", true},
      {"MSGTMP*", "MSGTMP.TXT", false},
      {"MSGTMP*", "MSGTM", false},
      {"MSGTMP.*", "MSGTMP.TXT", true},
      {"MSGTMP.*", "MSGTMP", true},
      {"PAGE?.VEL", "PAGE1.VEL", true},
      {"PAGE?.VEL", "PAGE.VEL", true},
      {"PAGE?.VEL", "PAGE12.VEL", false},
      {"A?C", "AC", false},
      {"*B.TXT", "A.TXT", true},
      {"EXITINFO.BBS", "ExitInfo.bbs", true},
      {"EXITINFO.BBS", "EXITINFO.BB", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.match);
  }
}

TEST_F(FilesTest, FindListsMatchingFilesSortedWithoutDirectories) {
  Touch("Node/MSGTMP");
  Touch("Node/msgtmp2");
  Touch("Node/MSGTMP.BAK");
  // Makes MSGTMPDIR a directory whose name fits MSGTMP*, so that its absence from the result shows
  // directories are left out.
  Touch("Node/MSGTMPDIR/x");
  Touch("Node/other");
  // Names come back in the host's spelling and without the directory. The order is by byte value,
  // so upper case sorts before lower case.
  EXPECT_EQ(files_.Find("NODE", "MSGTMP*"), (std::vector<std::string>{"MSGTMP", "msgtmp2"}));
  EXPECT_EQ(files_.Find("NODE\\", "*.*"),
            (std::vector<std::string>{"MSGTMP", "MSGTMP.BAK", "msgtmp2", "other"}));
  // A missing directory gives an empty list, not an error.
  EXPECT_TRUE(files_.Find("ABSENT", "*.*").empty());
}

// Classic POSIX record locks belong to the process, so two opens in one process would not exclude
// each other. Here the lock must belong to the open itself.
TEST_F(FilesTest, ByteLocksExcludeOtherOpensOfTheSameFile) {
  Touch("MSGINFO.BBS", "0123456789");
  File a = files_.Open("MsgInfo.Bbs", OpenMode::kReadWrite);
  File b = files_.Open("MSGINFO.BBS", OpenMode::kReadWrite);
  File reader = files_.Open("MSGINFO.BBS", OpenMode::kRead);
  EXPECT_EQ(a.LockByte(0), 0);
  EXPECT_EQ(b.LockByte(0), doserr::kLockViolation);
  EXPECT_EQ(reader.LockByte(0), doserr::kLockViolation);
  EXPECT_EQ(b.LockByte(1), 0);
  EXPECT_EQ(a.UnlockByte(0), 0);
  EXPECT_EQ(b.LockByte(0), 0);
  EXPECT_EQ(a.LockByte(0), doserr::kLockViolation);
  {
    // A move takes the lock along, and the emptied b must not release it. Byte 0 is given up when
    // moved is closed at the end of the block.
    File moved = std::move(b);
    EXPECT_EQ(a.LockByte(0), doserr::kLockViolation);
  }
  // Closing the holder gives its locks up.
  EXPECT_EQ(a.LockByte(0), 0);
}

TEST_F(FilesTest, ByteLocksHoldAgainstAnotherProcess) {
  // The child of a death test is a forked process: the lock must stop another
  // node's door, not only this process's other opens.
  GTEST_FLAG_SET(death_test_style, "fast");
  Touch("MSGINFO.BBS", "0123456789");
  File holder = files_.Open("MSGINFO.BBS", OpenMode::kReadWrite);
  ASSERT_EQ(holder.LockByte(4), 0);
  // Runs in the forked child and opens the file anew there. A descriptor inherited from the parent
  // would share the parent's open, and with it the lock.
  auto try_lock = [this](std::uint64_t offset) {
    File other = files_.Open("msginfo.bbs", OpenMode::kReadWrite);
    // Hands the lock result to the parent as the exit code. _Exit runs no destructors, so the
    // child does not remove the temporary directory the parent still uses.
    std::_Exit(other.LockByte(offset));
  };
  EXPECT_EXIT(try_lock(4), ::testing::ExitedWithCode(doserr::kLockViolation), "");
  EXPECT_EXIT(try_lock(5), ::testing::ExitedWithCode(0), "");
  ASSERT_EQ(holder.UnlockByte(4), 0);
  EXPECT_EXIT(try_lock(4), ::testing::ExitedWithCode(0), "");
}

TEST_F(FilesTest, TextLinesEndAsADosReaderSeesThem) {
  using namespace std::string_literals;
  // In "a\r\n\nb\r\rc" the CR LF ends a, the lone LF ends an empty line, the first CR ends b, the
  // second ends another empty line, and c needs no end. The NUL case needs the s suffix, since a
  // plain literal would stop at the NUL. A hex escape takes in all hex digits after it, so the
  // text behind one must start with some other character.
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf", "one\r\ntwo\r\n", {"one", "two"}},
      {"lf", "one\ntwo\n", {"one", "two"}},
      {"lone cr", "one\rtwo\r", {"one", "two"}},
      {"mixed with empty lines", "a\r\n\nb\r\rc", {"a", "", "b", "", "c"}},
      {"no final end", "one\r\ntwo", {"one", "two"}},
      {"ctrl-z ends the text", "one\r\ntwo\x1Athree\r\n", {"one", "two"}},
      {"ctrl-z after a line end", "one\r\n\x1A", {"one"}},
      {"nul bytes kept", "a\0b\r\n"s, {"a\0b"s}},
      {"empty file", "", {}},
      {"only a line end", "\r\n", {""}},
      {"byte-order mark skipped", "\xEF\xBB\xBFone\r\ntwo", {"one", "two"}},
      {"only a byte-order mark", "\xEF\xBB\xBF", {}},
      {"a mark later on is text", "a\r\n\xEF\xBB\xBF", {"a", "\xEF\xBB\xBF"}},
      {"half a mark is text", "\xEF\xBBx", {"\xEF\xBBx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Touch("TEXT.TXT", c.bytes);
    File f = files_.Open("TEXT.TXT", OpenMode::kRead);
    EXPECT_EQ(ReadTextLines(f), c.lines);
  }
}

TEST_F(FilesTest, TextLinesStopAtTheLimitAndSurviveLongLines) {
  std::string longline(10000, 'x');
  Touch("TEXT.TXT", longline + "\r\n" + "b\r\nc\r\n");
  File f = files_.Open("TEXT.TXT", OpenMode::kRead);
  EXPECT_EQ(ReadTextLines(f, 2), (std::vector<std::string>{longline, "b"}));
  // A line without end (a file of one endless line) is cut at the limit.
  Touch("ENDLESS.TXT", std::string(kMaxTextLineLength + 5000, 'z') + "\r\nnext\r\n");
  File e = files_.Open("ENDLESS.TXT", OpenMode::kRead);
  // The 5000 characters beyond the limit are dropped, not returned as a second line, and reading
  // resumes after the real line end.
  EXPECT_EQ(ReadTextLines(e), (std::vector<std::string>{std::string(kMaxTextLineLength, 'z'), "next"}));
  // A CR LF split across the reader's chunks is one line end.
  Touch("SPLIT.TXT", std::string(4095, 'y') + "\r\nz");
  // With 4095 letters the CR is byte 4096, the last of the first chunk, and the LF opens the
  // second.
  File g = files_.Open("SPLIT.TXT", OpenMode::kRead);
  EXPECT_EQ(ReadTextLines(g), (std::vector<std::string>{std::string(4095, 'y'), "z"}));
}

// What lists a huge file holds one chunk of it, never the whole file.
TEST_F(FilesTest, TheLineReaderReadsOnlyAsFarAsTheLine) {
  std::string text;
  while (text.size() < 1'000'000) text += "a log line\r\n";
  Touch("HUGE.LOG", text + "last");
  File f = files_.Open("HUGE.LOG", OpenMode::kRead);
  TextLineReader reader(f);
  EXPECT_EQ(reader.Next(), "a log line");
  EXPECT_EQ(reader.Next(), "a log line");
  // Two lines take 24 bytes, yet a whole chunk may have been read; more than one would mean
  // reading ahead.
  EXPECT_LE(f.Position(), 4096u);
  std::optional<std::string> line;
  while (std::optional<std::string> next = reader.Next()) line = next;
  // The loop keeps the last line that came, and this one has no line end in the file.
  EXPECT_EQ(line, "last");
  EXPECT_EQ(reader.Next(), std::nullopt);
}

// Asked to end, a listing of a huge file stops with the chunk it holds
// instead of reading the file to its end.
TEST_F(FilesTest, TheLineReaderStopsAtTheFileSystemsTermination) {
  std::string text;
  while (text.size() < 1'000'000) text += "a log line\r\n";
  Touch("HUGE.LOG", text);
  File f = files_.Open("HUGE.LOG", OpenMode::kRead);
  TextLineReader reader(f);
  EXPECT_EQ(reader.Next(), "a log line");
  // The reader was given just the file, so the request has to reach it through what files_ opened.
  termination_.Request();
  int lines_after = 0;
  while (reader.Next()) ++lines_after;
  // A line is 12 bytes, so 4096 bytes hold 341 whole ones and 4 bytes over. One was read before
  // the request, which leaves 340 and perhaps the cut piece.
  EXPECT_LE(lines_after, 4096 / 12) << "only what the first chunk held";
  EXPECT_LE(f.Position(), 4096u);
}

}  // namespace
}  // namespace vel::platform
