/*
 * Posts message text files from a temporary directory into a Hudson or a JAM message base, then
 * reads the base back and compares text, header fields and the report given for each file. The
 * fixture holds one configuration; a test changes it, writes its MSGTMP files and then posts,
 * since settings are taken from the configuration when posting starts. Texts that are not posted
 * must turn up again under another name. The last tests take the base path string, the capitals in
 * names and the splitting into lines on their own, without posting.
 */
#include "msgbase/MessagePosting.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "msgbase/BaseFixture.h"
#include "msgbase/MessageTextReader.h"
#include "msgbase/MessageWriter.h"

namespace vel::msgbase::testing {
namespace {

// The end of a stored message while config_.useTearline is true. The origin text has to match the
// originLine set in the constructor. Lines end in a bare CR, as in the rest of the stored text.
const std::string kTear = "--- Velmora v3.80\r * Origin: Test Origin\r";

class MessagePostingTest : public BaseFixture {
 public:
  // The sysop's name is given in small letters so that a stored "System Operator" shows that the
  // names were recased. The attribute 72 is 64 + 8, so both bits are on unless a test sets another
  // value.
  MessagePostingTest() {
    std::filesystem::create_directory(PathOf("msg"));
    config_ = DefaultConfigRecord();
    config_.sysopName = "system operator";
    config_.originLine = "Test Origin";
    config_.useTearline = true;
    config_.messageAttribute = 72;
    UseHudson(5);
  }

  // The path is given without a final separator; BuildBasePath() adds a backslash, so board 5
  // becomes "H005", the directory and "\". Other settings in config_ stay as they were.
  void UseHudson(int board) {
    config_.useJamBase = false;
    config_.boardNumber = static_cast<std::int16_t>(board);
    config_.msgBasePath = PathOf("msg");
  }
  // The base is made first because posting into a missing JAM base fails with "file not found",
  // while a Hudson base may start from an empty directory. It is made as "sysop" but configured as
  // "SYSOP", so the file names must be found whatever their case.
  void UseJam() {
    CreateJamBase(PathOf("msg"), "sysop", 1);
    config_.useJamBase = true;
    config_.msgBasePath = PathOf("msg") + "/SYSOP";
  }

  // Settings are built from config_ at each call, so a change made before the call counts. The
  // caller's name has mixed case on purpose and is stored as "John Doe". The callback adds to
  // written_, which keeps its count over several calls until a test resets it.
  std::vector<PostedFile> Post() {
    return PostMessageFiles(files_, clock_, PostingSettingsFrom(config_), {"JOHN doe", "Need help"},
                            [this] { ++written_; });
  }

  // A base that cannot be read gives an empty list, the same as a base without messages. Tests
  // therefore assert the size before they index into the list.
  std::vector<HudsonMessage> HudsonMessages() {
    auto base = ReadHudsonBase(PathOf("msg"));
    return base ? base->messages : std::vector<HudsonMessage>{};
  }
  std::vector<JamMessage> JamMessages() {
    auto base = ReadJamBase(PathOf("msg"), "sysop");
    return base ? base->messages : std::vector<JamMessage>{};
  }

  ConfigRecord config_;
  int written_ = 0;
};

// The %T line names the recipient and is taken out of the text, so "%Tsysop" leaves only "Hello"
// between the PID line and the tear line, and the name is stored as "Sysop".
TEST_F(MessagePostingTest, HudsonMessageGetsThePidLineFirstAndTheTearLineLast) {
  WriteText("MSGTMP", "%Tsysop\rHello\r");
  const auto posted = Post();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].outcome, PostOutcome::kWritten);
  EXPECT_EQ(posted[0].status, 0);
  EXPECT_EQ(posted[0].base_path, "H005" + PathOf("msg") + "\\");
  EXPECT_TRUE(posted[0].erased);
  EXPECT_EQ(posted[0].ConsoleMessage(), "");
  EXPECT_FALSE(std::filesystem::exists(PathOf("MSGTMP")));
  EXPECT_EQ(written_, 1);

  const auto messages = HudsonMessages();
  ASSERT_EQ(messages.size(), 1u);
  // The hex escape ends at the "P", which is no hex digit, so the literal starts with the single
  // byte 1 followed by "PID".
  EXPECT_EQ(messages[0].text, "\x01PID: Velmora v3.80\rHello\r" + kTear);
  EXPECT_EQ(messages[0].to, "Sysop");
  EXPECT_EQ(messages[0].from, "John Doe");
  EXPECT_EQ(messages[0].subject, "Need help");
  EXPECT_EQ(messages[0].date, "06-01-98");
  EXPECT_EQ(messages[0].time, "12:00");
  EXPECT_EQ(messages[0].attribute, 64 + 8);
  EXPECT_EQ(messages[0].board, 5);
}

TEST_F(MessagePostingTest, JamMessageGetsThePidAsASubfield) {
  UseJam();
  WriteText("MSGTMP", "%Tsysop\rHello\r");
  const auto posted = Post();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].status, 0);
  const auto messages = JamMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Hello\r" + kTear);
  // JAM keeps header texts as numbered subfields: 2 is the sender, 3 the recipient, 6 the subject
  // and 7 the program identifier. The PID therefore must not appear in the message text as it does
  // in a Hudson base.
  EXPECT_EQ(messages[0].Subfield(7), "Velmora v3.80");
  EXPECT_EQ(messages[0].Subfield(3), "Sysop");
  EXPECT_EQ(messages[0].Subfield(2), "John Doe");
  EXPECT_EQ(messages[0].Subfield(6), "Need help");
  // JAM has its own attribute bits, so the configured 72 is translated and not copied: 64 (local)
  // and 8 (private) become 1 and 4, and 0x00800000 marks a local message.
  EXPECT_EQ(messages[0].attribute, 0x00800000u + 1 + 4);
}

TEST_F(MessagePostingTest, DirectivesChangeTheHeaderOrAreConsumed) {
  // Starting from 64 without the 8 means that the 8 expected below can come only from the %P line.
  config_.messageAttribute = 64;
  WriteText("MSGTMP",
            "%snew subject\r%P\r%A/tmp/elsewhere\r%FMallory\r%D1:2/3\r%O1:2/4\r%E\r"
            "%X stays\r%\r\rlast");
  Post();
  const auto messages = HudsonMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].subject, "new subject");
  EXPECT_EQ(messages[0].from, "John Doe");
  EXPECT_EQ(messages[0].to, "System Operator");
  EXPECT_EQ(messages[0].attribute, 64 + 8);
  // %S works in small letters too, and the %A, %F, %D, %O and %E lines vanish without changing the
  // sender or the recipient. "%X stays" and a lone "%" are no directives and remain text, as does
  // the blank line. "last" had no CR and is given one before the tear line.
  EXPECT_EQ(messages[0].text, "\x01PID: Velmora v3.80\r%X stays\r%\r\rlast\r" + kTear);
}

// Three names are picked up, one of them in small letters, while MSGTMP.BAK is not, though it
// starts the same way. The %S of the first file sets the subject of all three messages. The %A
// line names another path, yet the texts go to the same base and the file OTHER stays untouched.
TEST_F(MessagePostingTest, EveryFileIsItsOwnMessageAndDirectivesCarryOver) {
  config_.useTearline = false;
  config_.aliasUsage = true;
  config_.sysopAlias = "the boss";
  WriteText("MSGTMP", "%Snew subject\r%A" + PathOf("other") + "\rfirst\r");
  WriteText("MSGTMP2", "second\r");
  WriteText("msgtmp3", "third");
  WriteText("MSGTMP.BAK", "not a message");
  WriteText("OTHER", "not a message");
  const auto posted = Post();
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(written_, 3);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 3);  // msg, OTHER, MSGTMP.BAK
  const auto messages = HudsonMessages();
  ASSERT_EQ(messages.size(), 3u);
  const std::vector<std::string> texts = {"first\r", "second\r", "third\r"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(posted[i].base_path, posted[0].base_path);
    // Numbers start at 1 and follow the order of the file names, so index 0 holds number 1.
    // Without a tear line the text ends with its own last line, and "third" still gains the CR it
    // lacked.
    EXPECT_EQ(messages[i].number, i + 1);
    EXPECT_EQ(messages[i].subject, "new subject");
    EXPECT_EQ(messages[i].to, "The Boss");
    EXPECT_EQ(messages[i].text, "\x01PID: Velmora v3.80\r" + texts[i]);
  }
}

// A text that could not be posted is the caller's message all the same: it
// is kept aside under a name the next posting does not pick up.
TEST_F(MessagePostingTest, TextThatCouldNotBePostedIsKeptAside) {
  struct Case {
    const char* name;
    std::function<void(MessagePostingTest&)> prepare;
    PostOutcome outcome;
    int status;
    std::string letters;  // the base path is these, the temporary directory and the rest
    std::string rest;
  };
  // The lock has to outlive the prepare function that takes it, so the file is held here, outside
  // the case. It is declared before the cases because one of them keeps a reference to it.
  std::optional<platform::File> holder;
  const std::vector<Case> cases = {
      {"missing JAM base",
       [](MessagePostingTest& t) {
         // One trailing backslash is dropped when a JAM base path is built, so the path expected
         // in the report ends in "nobase".
         t.config_.useJamBase = true;
         t.config_.msgBasePath = t.PathOf("msg") + "/nobase\\";
       },
       PostOutcome::kBaseUnopened, platform::doserr::kFileNotFound, "J", "/msg/nobase"},
      {"inconsistent Hudson base",
       [](MessagePostingTest& t) {
         // Three bytes are fewer than the 406 of a full msginfo record, so the base is refused
         // before anything is written.
         t.WriteFile("msg/msginfo.bbs", {1, 2, 3});
       },
       PostOutcome::kBaseUnopened, status::kInconsistentBase, "H005", "/msg\\"},
      {"Hudson board past 200", [](MessagePostingTest& t) { t.UseHudson(201); }, PostOutcome::kBaseUnopened,
       status::kInconsistentBase, "H201", "/msg\\"},
      {"lock held too long",
       [&holder](MessagePostingTest& t) {
         // The directory was just emptied, so opening the base through a writer puts msginfo.bbs
         // there before it is locked. Offset 407 lies past the 406 bytes of the record. A failed
         // ASSERT in here leaves only this function; the loop would still go on to post.
         auto writer = CreateMessageWriter("H005" + t.PathOf("msg"), t.files_, t.clock_);
         ASSERT_EQ(writer->OpenBase(), 0);
         holder = t.files_.Open(t.PathOf("msg/msginfo.bbs"), platform::OpenMode::kReadWrite);
         ASSERT_EQ(holder->LockByte(407), 0);
       },
       PostOutcome::kBaseUnopened, status::kLockFailed, "H005", "/msg\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty message directory. Texts kept by the case before must go as
    // well: with the same time stamp the next one would be named with "-2" and no longer end in
    // "-MSGTMP.txt".
    std::filesystem::remove_all(PathOf("msg"));
    std::filesystem::create_directory(PathOf("msg"));
    for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
      if (entry.is_regular_file()) std::filesystem::remove(entry.path());
    }
    // The lock is given up before the next prepare runs, and UseHudson(5) takes back the JAM path
    // or board number that the last case had set.
    holder.reset();
    UseHudson(5);
    c.prepare(*this);
    written_ = 0;
    WriteText("MSGTMP", "Hello\r");
    const auto posted = Post();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].outcome, c.outcome);
    EXPECT_EQ(posted[0].status, c.status);
    EXPECT_FALSE(posted[0].posted());
    EXPECT_EQ(posted[0].base_path, c.letters + Dir() + c.rest);
    EXPECT_EQ(posted[0].ConsoleMessage(), "\xFA Unable to open msg base: " + posted[0].base_path);
    EXPECT_EQ(written_, 0);
    // The text leaves its old name by being renamed, not deleted, so erased is false although
    // MSGTMP no longer exists.
    EXPECT_FALSE(posted[0].erased);
    EXPECT_FALSE(std::filesystem::exists(PathOf("MSGTMP")));
    // Stamped with the time of keeping; the clock moved on while waiting.
    EXPECT_TRUE(posted[0].kept_as.starts_with("Unposted-19980601-12")) << posted[0].kept_as;
    EXPECT_TRUE(posted[0].kept_as.ends_with("-MSGTMP.txt")) << posted[0].kept_as;
    EXPECT_EQ(*ReadBaseFile(Dir(), posted[0].kept_as),
              std::vector<std::uint8_t>({'H', 'e', 'l', 'l', 'o', '\r'}));
    EXPECT_TRUE(Post().empty());
  }
}

// The door's own editor writes the caller's lines as they are: no line of
// its text is a directive. Files the door names are left out.
TEST_F(MessagePostingTest, SettingsCanTurnDirectivesOffAndLeaveFilesOut) {
  config_.useTearline = false;
  WriteText("MSGTMP", "%Sother subject\r%Tsomeone\rtext\r");
  WriteText("MSGTMP2", "left alone\r");
  PostingSettings settings = PostingSettingsFrom(config_);
  settings.read_directives = false;
  // An excluded file is neither posted nor kept aside: it is absent from the report and stays
  // under its own name.
  settings.excluded_files = {"MSGTMP2"};
  // The last argument is an empty callback, so posting has to work when nobody wants to be told of
  // written messages.
  const auto posted = PostMessageFiles(files_, clock_, settings, {"JOHN doe", "Need help"}, {});
  ASSERT_EQ(posted.size(), 1u);
  const auto messages = HudsonMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].subject, "Need help");
  EXPECT_EQ(messages[0].to, "System Operator");
  EXPECT_EQ(messages[0].text, "\x01PID: Velmora v3.80\r%Sother subject\r%Tsomeone\rtext\r");
  EXPECT_TRUE(std::filesystem::exists(PathOf("MSGTMP2")));
}

// The clock stands at 12:00:00, so MSGTMP would get the very name that already exists; it gets
// "-2" before the extension instead. MSGTMP2 has a different name and needs no suffix. The sizes
// tell the texts apart: "kept before" has 11 bytes and "old one" has 7.
TEST_F(MessagePostingTest, KeptTextsNeverReplaceEachOther) {
  WriteText("MSGTMP", "old one");
  WriteText("MSGTMP2", "old two");
  WriteText("Unposted-19980601-120000-MSGTMP.txt", "kept before");
  const auto kept = KeepLeftoverTextFiles(files_, clock_);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"MSGTMP", "Unposted-19980601-120000-MSGTMP-2.txt"},
      {"MSGTMP2", "Unposted-19980601-120000-MSGTMP2.txt"}};
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(ReadBaseFile(Dir(), "Unposted-19980601-120000-MSGTMP.txt")->size(), 11u);
  EXPECT_EQ(ReadBaseFile(Dir(), "Unposted-19980601-120000-MSGTMP-2.txt")->size(), 7u);
  EXPECT_TRUE(Post().empty());
}

TEST_F(MessagePostingTest, HostileTextsArePostedWhole) {
  struct Case {
    const char* name;
    std::string file;
    std::string text;  // as stored, before the tear line
  };
  std::string megabyte;
  std::string megabyte_text;
  // Line i has 1 + i % 200 equal letters and a NUL, so the lines begin "a", "bb", "ccc". The
  // longest has 201 bytes, below the 255 at which a line is split, so each CR LF simply becomes
  // one CR.
  for (int i = 0; megabyte.size() < 1024 * 1024; ++i) {
    const std::string line = std::string(1 + i % 200, char('a' + i % 26)) + std::string(1, '\0');
    megabyte += line + "\r\n";
    megabyte_text += line + "\r";
  }
  // A line is cut after 255 characters: 10000 gives 39 full pieces, which are 9945 characters, and
  // a last piece of 55.
  std::string long_line_text;
  for (int i = 0; i < 10000 / 255; ++i) long_line_text += std::string(255, 'w') + "\r";
  long_line_text += std::string(10000 % 255, 'w') + "\r";
  // The first text is given with its length, 8 bytes in and 6 stored, because a NUL would
  // otherwise end it early. Its literal is split after \x1A since the "c" that follows would be
  // read as another hex digit. The stored form keeps the NUL and drops both Ctrl-Z bytes.
  const std::vector<Case> cases = {
      {"NUL bytes and Ctrl-Z",
       std::string("a\0b\r\x1A"
                   "c\x1A\r",
                   8),
       std::string("a\0b\rc\r", 6)},
      {"10000 characters in one line", std::string(10000, 'w'), long_line_text},
      {"no final CR", "one\rtwo", "one\rtwo\r"},
      {"LF line ends", "one\ntwo\n\nthree", "one\rtwo\r\rthree\r"},
      {"a megabyte", megabyte, megabyte_text},
  };
  // The base is not emptied between cases, so case i is message i and the count grows by one each
  // time. The JAM base is made once, before its first case, beside the Hudson files.
  for (bool jam : {false, true}) {
    if (jam) UseJam();
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(std::string(jam ? "JAM: " : "Hudson: ") + c.name);
      WriteText("MSGTMP", c.file);
      const auto posted = Post();
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].status, 0);
      if (jam) {
        const auto messages = JamMessages();
        ASSERT_EQ(messages.size(), i + 1);
        EXPECT_EQ(messages[i].text, c.text + kTear);
      } else {
        const auto messages = HudsonMessages();
        ASSERT_EQ(messages.size(), i + 1);
        EXPECT_EQ(messages[i].text, "\x01PID: Velmora v3.80\r" + c.text + kTear);
      }
    }
  }
}

// An editor that saves an empty message leaves a file without a line to
// show; no message is written for it, and it goes where unposted texts go.
TEST_F(MessagePostingTest, EmptyTextsAreNotPosted) {
  struct Case {
    const char* name;
    std::string file;
  };
  // A text counts as empty when only spaces, tabs, line ends, Ctrl-Z, a leading byte-order mark or
  // directives are in it. In the last case both % lines are consumed and a blank line is left.
  const std::vector<Case> cases = {
      {"empty file", ""},
      {"only a byte-order mark", "\xEF\xBB\xBF"},
      {"a byte-order mark and a line end", "\xEF\xBB\xBF\r\n"},
      {"blank lines", " \r\n\t\r\n\r\x1A"},
      {"directives only", "%Snew subject\r%Tsomeone\r\r"},
  };
  for (bool jam : {false, true}) {
    if (jam) UseJam();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(jam ? "JAM: " : "Hudson: ") + c.name);
      written_ = 0;
      WriteText("MSGTMP", c.file);
      const auto posted = Post();
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].outcome, PostOutcome::kEmptyText);
      EXPECT_FALSE(posted[0].posted());
      EXPECT_EQ(posted[0].ConsoleMessage(), "\xFA Empty msg text file not posted: MSGTMP");
      EXPECT_EQ(written_, 0);
      EXPECT_FALSE(std::filesystem::exists(PathOf("MSGTMP")));
      ASSERT_FALSE(posted[0].kept_as.empty());
      const auto kept = ReadBaseFile(Dir(), posted[0].kept_as);
      ASSERT_TRUE(kept);
      // The kept file is the original byte for byte, with its byte-order mark, Ctrl-Z and
      // directive lines, not the text as it was read for posting.
      EXPECT_EQ(std::string(kept->begin(), kept->end()), c.file);
      EXPECT_TRUE(jam ? JamMessages().empty() : HudsonMessages().empty());
    }
  }
  // Typed in the door's own editor, a "%" line is text.
  PostingSettings settings = PostingSettingsFrom(config_);
  settings.read_directives = false;
  WriteText("MSGTMP", "%Tsomeone\r");
  const auto posted = PostMessageFiles(files_, clock_, settings, {"JOHN doe", "Need help"}, {});
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_TRUE(posted[0].posted());
}

// The directives of a text that is not posted still count for the later ones.
TEST_F(MessagePostingTest, DirectivesOfAnEmptyTextCarryOver) {
  config_.useTearline = false;
  WriteText("MSGTMP", "%Snew subject\r");
  WriteText("MSGTMP2", "text\r");
  const auto posted = Post();
  // Both files are reported in order, though only the second reaches the base.
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].outcome, PostOutcome::kEmptyText);
  const auto messages = HudsonMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].subject, "new subject");
  EXPECT_EQ(messages[0].text, "\x01PID: Velmora v3.80\rtext\r");
}

TEST(BuildBasePath, FromTheConfiguration) {
  struct Case {
    bool jam;
    int board;
    std::string path;
    std::string base_path;
  };
  // A Hudson path is "H", the board in three digits and the directory with one final backslash,
  // added only if missing. Boards that do not fit, such as 1000 or -2, give 000. A JAM path is "J"
  // and the path less one final backslash, so two become one; the board plays no part.
  const std::vector<Case> cases = {
      {false, 5, "C:\\RA\\MSG", "H005C:\\RA\\MSG\\"},
      {false, 12, "C:\\BBS\\MSG\\", "H012C:\\BBS\\MSG\\"},
      {false, 999, "D:\\M", "H999D:\\M\\"},
      {false, 1000, "D:\\M", "H000D:\\M\\"},
      {false, -2, "D:\\M", "H000D:\\M\\"},
      {true, 0, "C:\\JAM\\SYSOP\\", "JC:\\JAM\\SYSOP"},
      {true, 0, "C:\\JAM\\SYSOP\\\\", "JC:\\JAM\\SYSOP\\"},
      {true, 3, "C:\\JAM\\SYSOP", "JC:\\JAM\\SYSOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ConfigRecord config = DefaultConfigRecord();
    config.useJamBase = c.jam;
    config.boardNumber = static_cast<std::int16_t>(c.board);
    config.msgBasePath = c.path;
    EXPECT_EQ(BuildBasePath(config), c.base_path);
    EXPECT_EQ(PostingSettingsFrom(config).base_path, c.base_path);
    // The configuration stays as it was given.
    EXPECT_EQ(config.msgBasePath, c.path);
  }
}

// Any byte that is no ASCII letter starts a new word, so "3rd" becomes "3Rd" and the letter after
// the byte 0x8E is a capital. That byte itself is unchanged. Its literal is split because "b" and
// "e" are hex digits.
TEST(NameCase, LettersAfterNonLettersAreCapitals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"john doe", "John Doe"},
      {"McDONALD", "Mcdonald"},
      {"o'brien-smith", "O'Brien-Smith"},
      {"3rd user", "3Rd User"},
      {"", ""},
      {"\x8E"
       "ber",
       "\x8E"
       "Ber"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(NameCase(name), expected) << name;
}

class MessageTextReaderTest : public BaseFixture {};

TEST_F(MessageTextReaderTest, SplitsLines) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // The two long cases are cut to fit 1024 bytes. The mark and 1021 x fill them exactly; four
  // lines take 1020 x, and the one left joins "yz" from beyond as "xyz". With 1023 CRs the "a" is
  // byte 1024 and the "b" comes after it, yet they stay one line.
  const std::vector<Case> cases = {
      {"CR", "a\rb\r", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"empty lines count", "\r\ra\r", {"", "", "a"}},
      {"last line without CR", "a\rb", {"a", "b"}},
      {"Ctrl-Z ignored", "a\x1A\r\x1A", {"a"}},
      {"CR Ctrl-Z LF is one line end", "a\r\x1A\nb", {"a", "b"}},
      {"255 characters", std::string(255, 'x') + "\r", {std::string(255, 'x')}},
      {"256 characters", std::string(256, 'x') + "\r", {std::string(255, 'x'), "x"}},
      {"a leading byte-order mark is skipped",
       "\xEF\xBB\xBF"
       "a\rb\xEF\xBB\xBF\r",
       {"a", "b\xEF\xBB\xBF"}},
      {"only a byte-order mark", "\xEF\xBB\xBF", {}},
      {"a byte-order mark and one line end", "\xEF\xBB\xBF\r\n", {""}},
      {"a byte-order mark and a buffer of text",
       "\xEF\xBB\xBF" + std::string(1021, 'x') + "yz",
       {std::string(255, 'x'), std::string(255, 'x'), std::string(255, 'x'), std::string(255, 'x'), "xyz"}},
      {"over a buffer boundary", std::string(1023, '\r') + "ab\r",
       [] {
         std::vector<std::string> lines(1023, "");
         lines.push_back("ab");
         return lines;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText("text", c.bytes);
    platform::File file = files_.Open("text", platform::OpenMode::kRead);
    // The end of the file is an empty optional, while a blank line is an optional holding an empty
    // string, so the loop below does not stop at blank lines.
    MessageTextReader reader(file);
    std::vector<std::string> lines;
    while (auto line = reader.NextLine()) lines.push_back(*line);
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace vel::msgbase::testing
