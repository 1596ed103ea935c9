// The Windows host's files: deny-none opens, byte-range locks that another
// handle is refused (DOS error 33), DOS paths with drive letters and their
// mapping, names matched without regard to case, and the wildcard search.

#include <windows.h>

#include <string>
#include <vector>

#include "platform/RunTimeError.h"
#include "platform/win32/Win32Text.h"
#include "win32/Win32Directory.h"

namespace vel::platform::win32 {
namespace {

using Win32FilesTest = Win32Directory;

TEST_F(Win32FilesTest, TwoHandlesReadAndWriteTheSameFile) {
  Put("USERS.BBS", "0123456789");
  File first = files_.Open("USERS.BBS", OpenMode::kReadWrite);
  File second = files_.Open("USERS.BBS", OpenMode::kReadWrite);
  File reader = files_.Open("USERS.BBS", OpenMode::kRead);
  // Offsets 2 and 3 become "ab" and offsets 6 and 7 "cd", so "01ab45cd89" shows that both writes
  // landed, neither undid the other, and a third handle sees them while all are still open.
  first.Seek(2);
  first.Write(Bytes("ab"));
  second.Seek(6);
  second.Write(Bytes("cd"));
  EXPECT_EQ(ReadAll(reader), "01ab45cd89");
  EXPECT_EQ(ReadAll(first), "01ab45cd89");
  // The tenth byte is followed by one more, and the other handle must report 11: the size is that
  // of the file now, not as it was when that handle was opened.
  second.SeekEnd();
  second.Write(Bytes("!"));
  EXPECT_EQ(first.Size(), 11u);
  // Deny-none also lets another program append and delete while it is open.
  OpenResult append = files_.TryOpenForAppend("users.bbs");
  ASSERT_TRUE(append.file) << append.dos_error;
  append.file->Write(Bytes("+"));
  EXPECT_EQ(ReadAll(reader), "01ab45cd89!+");
}

TEST_F(Win32FilesTest, ALockedRangeIsRefusedToAnotherHandle) {
  Put("MSGINFO.BBS", std::string(64, 'x'));
  File holder = files_.Open("MSGINFO.BBS", OpenMode::kReadWrite);
  File other = files_.Open("MSGINFO.BBS", OpenMode::kReadWrite);
  ASSERT_EQ(holder.LockByte(10), 0);
  struct Case {
    const char* what;
    std::uint64_t offset, length;
    int want;
  };
  // Only byte 10 is held. Offset 5 with length 10 covers 5 to 14 and meets it; byte 9 stops just
  // short of it, and 11 with length 20 covers 11 to 30, so both of these are granted.
  const Case cases[] = {
      {"the same byte", 10, 1, doserr::kLockViolation},
      {"a region over it", 5, 10, doserr::kLockViolation},
      {"the byte before", 9, 1, 0},
      {"the bytes after", 11, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(other.LockRegion(c.offset, c.length), c.want);
    // A granted range is given back with the same offset and length, so that the holder's byte 10
    // is again the only lock when the next case runs.
    if (c.want == 0) {
      EXPECT_EQ(other.UnlockRegion(c.offset, c.length), 0);
    }
  }
  // Locks are the system's, as under SHARE: the other handle cannot write the byte.
  if (!UnderWine()) {
    other.Seek(10);
    EXPECT_THROW(other.Write(Bytes("y")), RunTimeError);
  }
  ASSERT_EQ(holder.UnlockByte(10), 0);
  EXPECT_EQ(other.LockByte(10), 0);
  // The lock has changed hands, so the refusal now goes the other way: having held the byte before
  // gives the first handle no claim to it.
  EXPECT_EQ(holder.LockByte(10), doserr::kLockViolation);
  EXPECT_EQ(other.UnlockByte(10), 0);
  EXPECT_EQ(other.UnlockByte(10), 0) << "unlocking what is not locked is no failure";
}

TEST_F(Win32FilesTest, AClosedHandleGivesUpItsLocks) {
  Put("LASTREAD.BBS", "0123");
  File other = files_.Open("LASTREAD.BBS", OpenMode::kReadWrite);
  {
    // The holder lives in a block of its own and goes out of scope with its lock still held. No
    // unlock is called, so the lock can only end with the handle.
    File holder = files_.Open("LASTREAD.BBS", OpenMode::kReadWrite);
    ASSERT_EQ(holder.LockByte(0), 0);
    EXPECT_EQ(other.LockByte(0), doserr::kLockViolation);
  }
  EXPECT_EQ(other.LockByte(0), 0);
}

TEST_F(Win32FilesTest, DriveLettersAreMappedOrTakenAsTheyStand) {
  // The folder has to be there first, since Put opens a file but makes no directories.
  ASSERT_TRUE(::CreateDirectoryW(Widen(Host("node1")).c_str(), nullptr));
  Put("node1\\DOOR.SYS", "door");
  // The fixture built files_ before these are set, so a mapping must be looked up when a path is
  // resolved. D is given without a closing backslash and E with one; either way the host path must
  // hold exactly one separator at the join.
  env_.Set("VELMORA_DRIVE_D", dir_.path());
  env_.Set("VELMORA_DRIVE_E", dir_.path() + "\\node1\\");
  struct Case {
    const char* dos_path;
    std::string host_path;
  };
  // The mapping works on text and keeps the letters' case as given. A slash becomes a backslash,
  // "." parts drop out, "D:NODE1" without a backslash starts at the mapped directory too, and an
  // unmapped drive or a network path passes through unchanged.
  const Case cases[] = {
      {"D:\\NODE1\\DOOR.SYS", dir_.path() + "\\NODE1\\DOOR.SYS"},
      {"d:/node1/door.sys", dir_.path() + "\\node1\\door.sys"},
      {"D:NODE1\\DOOR.SYS", dir_.path() + "\\NODE1\\DOOR.SYS"},
      {"E:\\DOOR.SYS", dir_.path() + "\\node1\\DOOR.SYS"},
      {"C:\\BBS\\DOOR.SYS", "C:\\BBS\\DOOR.SYS"},
      {"node1/DOOR.SYS", dir_.path() + "\\node1\\DOOR.SYS"},
      {".\\node1\\.\\DOOR.SYS", dir_.path() + "\\node1\\DOOR.SYS"},
      {"\\\\server\\bbs\\DOOR.SYS", "\\\\server\\bbs\\DOOR.SYS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    EXPECT_EQ(files_.HostPath(c.dos_path), c.host_path);
  }
  for (const char* mapped : {"D:\\NODE1\\DOOR.SYS", "d:node1/door.sys", "E:\\Door.Sys"}) {
    SCOPED_TRACE(mapped);
    ASSERT_TRUE(files_.Exists(mapped));
    File file = files_.Open(mapped, OpenMode::kRead);
    EXPECT_EQ(ReadAll(file), "door");
  }
  EXPECT_FALSE(files_.Exists("F:\\NODE1\\DOOR.SYS")) << "an unmapped drive is the real one";
}

TEST_F(Win32FilesTest, NamesAreMatchedWithoutRegardToCase) {
  ASSERT_TRUE(::CreateDirectoryW(Widen(Host("Node1")).c_str(), nullptr));
  Put("Node1\\exitinfo.bbs", "exit");
  for (const char* spelling : {"NODE1\\EXITINFO.BBS", "node1/ExitInfo.BBS", "nOdE1\\exitinfo.BBS"}) {
    SCOPED_TRACE(spelling);
    EXPECT_TRUE(files_.Exists(spelling));
    EXPECT_EQ(files_.SizeOf(spelling), 4u);
  }
  // A new file keeps the spelling it was made with; opening it another way finds it.
  files_.Create("Node1\\Velmora.Log");
  // The expected order is by character code, not alphabetical without case: "V" comes before "e".
  // The folder itself is found although it was made as "Node1".
  EXPECT_EQ(files_.Find("node1", "*.*"), (std::vector<std::string>{"Velmora.Log", "exitinfo.bbs"}));
  EXPECT_EQ(files_.Rename("NODE1\\VELMORA.LOG", "node1\\Velmora.Old"), 0);
  EXPECT_EQ(files_.Rename("node1\\velmora.old", "NODE1\\EXITINFO.BBS"), doserr::kAccessDenied)
      << "a rename never replaces";
  // The refused rename must have left both files: the source still has its name and the target is
  // still listed.
  EXPECT_EQ(files_.Find("Node1", "*.*"), (std::vector<std::string>{"Velmora.Old", "exitinfo.bbs"}));
}

TEST_F(Win32FilesTest, TheWildcardSearchMatchesAsDosDoes) {
  for (const char* name : {"PAGE.VEL", "page2.vel", "MSGTMP01", "MSGTMP.BAK", "readme", "Grüße.ANS"})
    Put(name, "x");
  // This directory's name fits "*.VEL" and "*.*", yet it is missing from each expected list, as
  // the search returns files only.
  ASSERT_TRUE(::CreateDirectoryW(Widen(Host("TUNES.VEL")).c_str(), nullptr));
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // A pattern without a dot, such as "MSGTMP*", or with nothing after it, as "*.", takes only
  // names without an extension, while "*.*" takes those too. A "?" at the end of the name part may
  // stand for no character, so "PAGE?.VEL" finds both PAGE.VEL and page2.vel.
  const Case cases[] = {
      {"*.VEL", {"PAGE.VEL", "page2.vel"}},
      {"MSGTMP*", {"MSGTMP01"}},
      {"MSGTMP*.*", {"MSGTMP.BAK", "MSGTMP01"}},
      {"PAGE?.VEL", {"PAGE.VEL", "page2.vel"}},
      {"PAGE2.VEL", {"page2.vel"}},
      {"*.", {"MSGTMP01", "readme"}},
      {"*.ans", {"Grüße.ANS"}},
      {"*.*", {"Grüße.ANS", "MSGTMP.BAK", "MSGTMP01", "PAGE.VEL", "page2.vel", "readme"}},
      {"*.TXT", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(files_.Find(".", c.pattern), c.names);
  }
  // A missing directory gives an empty list like a search without a match; it does not throw.
  EXPECT_EQ(files_.Find("no such folder", "*.*"), std::vector<std::string>{});
}

TEST_F(Win32FilesTest, ANameOutsideAsciiComesBackAsItWasGiven) {
  const std::string name = "Übersicht ñ 日本.TXT";
  // The File is a temporary that ends with this statement, so the handle is closed before the name
  // and size are looked up.
  files_.Create(name).Write(Bytes("text"));
  EXPECT_EQ(files_.Find(".", "*.TXT"), std::vector<std::string>{name});
  EXPECT_EQ(files_.SizeOf(name), 4u);
  // Asking Windows directly shows that the name on disk is the right wide one. A missing file
  // fails here too: INVALID_FILE_ATTRIBUTES has every bit set, the directory bit among them.
  EXPECT_EQ(::GetFileAttributesW(Widen(Host(name)).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace
}  // namespace vel::platform::win32
