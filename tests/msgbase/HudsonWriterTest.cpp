/*
 * Runs HudsonWriter on real files in a temporary directory and checks the outcome with the
 * independent reader, never with the writer's own view of the base. A typical test prepares a
 * base, takes a snapshot, lets the writer act, and compares status, bytes and elapsed time.
 * Waiting runs on the fixture's virtual clock, so lock timeouts can be checked to the millisecond
 * without real delay. Writers follow one order of calls: SetBasePath, OpenBase, StartMessage, the
 * setters and lines, WriteMessage. Tests that loop over cases in one directory must clear or
 * overwrite the base first wherever a case depends on a fresh one.
 */
#include "msgbase/HudsonWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "msgbase/BaseFixture.h"
#include "platform/RunTimeError.h"
#include "tests/support/FileSizeLimit.h"

namespace vel::msgbase::testing {
namespace {

class HudsonWriterTest : public BaseFixture {
 public:
  // The board goes in front of the directory as three characters, for example "005/tmp/x". The
  // writer comes back unopened so that a test can check the status of OpenBase itself, and it uses
  // the fixture's file system and clock, so it must not outlive the test.
  std::unique_ptr<HudsonWriter> Writer(const std::string& board = "005") {
    auto writer = std::make_unique<HudsonWriter>(files_, clock_);
    writer->SetBasePath(board + Dir());
    return writer;
  }

  // Posts one message of the given lines to an open writer.
  int Post(HudsonWriter& writer, const std::string& to, const std::vector<std::string>& lines) {
    // The status is returned instead of asserted, because many tests expect the post to be
    // refused. Date and time are left unset here; tests that check them call the setters
    // themselves.
    writer.StartMessage();
    for (const std::string& line : lines) writer.AddLine(line);
    writer.SetTo(to);
    writer.SetFrom("Caller");
    writer.SetSubject("Subject");
    writer.SetLocal(true);
    return writer.WriteMessage();
  }

  // An empty base with upper-case names, as a DOS installation leaves it,
  // with the given MSGINFO.BBS counters.
  void WriteEmptyBase(std::uint16_t highest, std::uint16_t total) {
    // Counters are stored low byte first: the lowest number at offset 0, the highest at 2 and the
    // total at 4. A highest number of 65535 becomes FF FF. The header file stays empty even when
    // the counters are not zero.
    std::vector<std::uint8_t> info(406, 0);
    info[0] = 1;
    info[2] = static_cast<std::uint8_t>(highest);
    info[3] = static_cast<std::uint8_t>(highest >> 8);
    info[4] = static_cast<std::uint8_t>(total);
    info[5] = static_cast<std::uint8_t>(total >> 8);
    WriteFile("MSGINFO.BBS", info);
    for (const char* name : {"MSGHDR.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"}) WriteFile(name, {});
  }
};

TEST_F(HudsonWriterTest, CreatesNewBaseWithLowerCaseNamesAndPostsMessageOne) {
  auto writer = Writer();
  ASSERT_EQ(writer->OpenBase(), 0);
  for (const char* name : {"msginfo.bbs", "msghdr.bbs", "msgtxt.bbs", "msgidx.bbs", "msgtoidx.bbs"}) {
    // NameOnDisk searches without regard to case but returns the exact name, so this comparison is
    // what proves the lower case.
    EXPECT_EQ(NameOnDisk(Dir(), name), name);
  }
  const auto info = ReadBaseFile(Dir(), "MSGINFO.BBS");
  ASSERT_EQ(info->size(), 406u);
  EXPECT_EQ(Le(*info, 0, 2), 1u);
  // Everything after the lowest number, which is the highest number, the total and the 200 board
  // counts, starts at zero.
  EXPECT_TRUE(std::all_of(info->begin() + 2, info->end(), [](std::uint8_t b) { return b == 0; }));

  writer->StartMessage();
  writer->AddLine("Hello");
  writer->SetTo("Sysop");
  writer->SetFrom("John Doe");
  writer->SetSubject("Chat");
  writer->SetDate("06-01-98");
  writer->SetTime("12:34:56");
  writer->SetPrivate(true);
  writer->SetLocal(true);
  ASSERT_EQ(writer->WriteMessage(), 0);
  ASSERT_EQ(writer->CloseBase(), 0);

  const auto base = ReadHudsonBase(Dir());
  ASSERT_TRUE(base);
  EXPECT_EQ(base->lowest, 1);
  EXPECT_EQ(base->highest, 1);
  EXPECT_EQ(base->total, 1);
  // Boards count from 1 and the array from 0, so board 5 is element 4.
  EXPECT_EQ(base->board_counts[4], 1);
  ASSERT_EQ(base->messages.size(), 1u);
  const HudsonMessage& m = base->messages[0];
  EXPECT_EQ(m.number, 1);
  EXPECT_EQ(m.first_block, 0);
  EXPECT_EQ(m.block_count, 1);
  // The private and local flags are separate bits of one byte, together 72.
  EXPECT_EQ(m.attribute, 64 + 8);
  EXPECT_EQ(m.board, 5);
  // The time field holds five characters, so the seconds are dropped.
  EXPECT_EQ(m.time, "12:34");
  EXPECT_EQ(m.date, "06-01-98");
  EXPECT_EQ(m.to, "Sysop");
  EXPECT_EQ(m.from, "John Doe");
  EXPECT_EQ(m.subject, "Chat");
  EXPECT_EQ(m.text, "Hello\r");
  EXPECT_EQ(m.index_number, 1);
  EXPECT_EQ(m.index_board, 5);
  EXPECT_EQ(m.to_index, "Sysop");
}

TEST_F(HudsonWriterTest, FindsAnExistingBaseWhateverTheCaseOfItsNames) {
  WriteEmptyBase(41, 40);
  auto writer = Writer();
  ASSERT_EQ(writer->OpenBase(), 0);
  ASSERT_EQ(Post(*writer, "Sysop", {"Hi"}), 0);
  EXPECT_EQ(NameOnDisk(Dir(), "msginfo.bbs"), "MSGINFO.BBS");
  // Still five files: a writer that missed the upper-case names would have added lower-case twins
  // beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 5);
  const auto base = ReadHudsonBase(Dir());
  // The new number comes from the stored highest number, 41 + 1, and not from the count of
  // headers, which was zero.
  EXPECT_EQ(base->highest, 42);
  EXPECT_EQ(base->total, 41);
  EXPECT_EQ(base->messages.at(0).number, 42);
}

TEST_F(HudsonWriterTest, RefusesAnInconsistentBaseAndLeavesItUntouched) {
  struct Case {
    const char* name;
    std::function<void(HudsonWriterTest&)> prepare;
    std::string board = "005";
  };
  const std::vector<Case> cases = {
      {"MSGINFO.BBS missing, others there",
       [](HudsonWriterTest& t) {
         // With the info file absent there are no counters to go by, and making a new one beside
         // existing files could number messages wrongly.
         for (const char* name : {"MSGHDR.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"})
           t.WriteFile(name, {});
       }},
      {"MSGTOIDX.BBS missing",
       [](HudsonWriterTest& t) {
         t.WriteEmptyBase(0, 0);
         std::filesystem::remove(t.PathOf("MSGTOIDX.BBS"));
       }},
      {"only MSGTXT.BBS",
       [](HudsonWriterTest& t) { t.WriteFile("msgtxt.bbs", std::vector<std::uint8_t>(256)); }},
      {"MSGINFO.BBS truncated",
       [](HudsonWriterTest& t) {
         t.WriteEmptyBase(0, 0);
         // 405 here and 407 in the next case sit on both sides of the only valid size, 406.
         std::filesystem::resize_file(t.PathOf("MSGINFO.BBS"), 405);
       }},
      {"MSGINFO.BBS too long",
       [](HudsonWriterTest& t) {
         t.WriteEmptyBase(0, 0);
         std::filesystem::resize_file(t.PathOf("MSGINFO.BBS"), 407);
       }},
      {"MSGIDX.BBS has a record more than MSGHDR.BBS",
       [](HudsonWriterTest& t) {
         t.WriteEmptyBase(0, 0);
         t.WriteFile("MSGIDX.BBS", std::vector<std::uint8_t>(3));
       }},
      {"MSGTOIDX.BBS has a record less than MSGHDR.BBS",
       [](HudsonWriterTest& t) {
         // One header and one index record agree with each other, but the receiver index is empty,
         // so only the comparison with that third file can find the fault.
         t.WriteEmptyBase(1, 1);
         t.WriteFile("MSGHDR.BBS", std::vector<std::uint8_t>(187));
         t.WriteFile("MSGIDX.BBS", std::vector<std::uint8_t>(3));
       }},
      {"board 0 in an empty directory", [](HudsonWriterTest&) {}, "000"},
      {"board 201", [](HudsonWriterTest& t) { t.WriteEmptyBase(0, 0); }, "201"},
      {"board not a number", [](HudsonWriterTest&) {}, "x12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
      std::filesystem::remove(entry.path());
    c.prepare(*this);
    // Taken after the preparation, so for a bad board in an empty directory it is empty too, and
    // the later comparison proves that no base was created.
    const auto before = Snapshot();
    auto writer = Writer(c.board);
    EXPECT_EQ(writer->OpenBase(), status::kInconsistentBase);
    // A refused open must also keep a following write from reaching the disk.
    EXPECT_NE(writer->WriteMessage(), 0);
    EXPECT_EQ(Snapshot(), before);
  }
}

// Damage that another program may leave, with a base of two messages (the
// second taking blocks 1 and 2): each is found before anything is written,
// by a writer opening the base afterwards and by one that had it open before.
TEST_F(HudsonWriterTest, DamagedBaseIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::function<void(HudsonWriterTest&)> damage;
  };
  // Changes just the two bytes of the highest number and keeps the rest of the record, so the
  // mismatch with the headers is the sole damage. The intact base has highest number 2.
  const auto set_highest = [](HudsonWriterTest& t, std::uint8_t highest) {
    auto info = *ReadBaseFile(t.Dir(), "msginfo.bbs");
    info[2] = highest;
    info[3] = 0;
    t.WriteFile("msginfo.bbs", info);
  };
  const std::vector<Case> cases = {
      {"highest number below the last header's", [&](HudsonWriterTest& t) { set_highest(t, 1); }},
      {"highest number 0 with two headers", [&](HudsonWriterTest& t) { set_highest(t, 0); }},
      {"MSGTXT.BBS cut before the last message's blocks",
       [](HudsonWriterTest& t) { std::filesystem::resize_file(t.PathOf("msgtxt.bbs"), 256); }},
      {"MSGTXT.BBS cut inside the last message's last block",
       [](HudsonWriterTest& t) { std::filesystem::resize_file(t.PathOf("msgtxt.bbs"), 2 * 256 + 100); }},
      {"MSGTXT.BBS empty",
       [](HudsonWriterTest& t) { std::filesystem::resize_file(t.PathOf("msgtxt.bbs"), 0); }},
  };
  for (bool open_before : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (open_before ? ", base open before" : ""));
      for (const auto& entry : std::filesystem::directory_iterator(Dir()))
        std::filesystem::remove(entry.path());
      auto writer = Writer();
      ASSERT_EQ(writer->OpenBase(), 0);
      ASSERT_EQ(Post(*writer, "Sysop", {"one"}), 0);
      // 300 characters and the CR make 301: block 1 takes 255 and block 2 the other 46. The intact
      // text file is therefore 3 * 256 = 768 bytes, and cutting it to 256 or 612 loses part of
      // this message.
      ASSERT_EQ(Post(*writer, "Sysop", {std::string(300, 't')}), 0);
      // Closing first makes OpenBase meet the damage. Otherwise the writer opened a sound base,
      // and WriteMessage has to notice the change by itself.
      if (!open_before) writer->CloseBase();
      c.damage(*this);
      const auto before = Snapshot();
      if (!open_before) {
        EXPECT_EQ(writer->OpenBase(), status::kInconsistentBase);
      }
      // After a refused OpenBase the writer has no open base and the post fails with 6. A writer
      // that was already open reports the damage itself.
      EXPECT_EQ(Post(*writer, "Sysop", {"three"}), open_before ? status::kInconsistentBase : 6);
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

// While a node creates the base, the files appear one after another; another
// node meanwhile waits (on the clock) instead of calling the base damaged,
// and gives up only when the creation never finishes.
TEST_F(HudsonWriterTest, BaseBeingCreatedIsWaitedFor) {
  struct Case {
    const char* name;
    std::vector<std::string> empty_files;
    // True when msginfo.bbs holds its complete 406-byte record, as opposed to being empty or
    // absent.
    bool info_record;
  };
  const std::vector<Case> cases = {
      {"MSGINFO.BBS just made", {"msginfo.bbs"}, false},
      {"MSGINFO.BBS written, two others made", {"msgidx.bbs", "msgtoidx.bbs"}, true},
      {"all but MSGTXT.BBS, no record yet",
       {"msginfo.bbs", "msgidx.bbs", "msgtoidx.bbs", "msghdr.bbs"},
       false},
      {"an older writer's order: no MSGINFO.BBS yet", {"msgidx.bbs", "msgtoidx.bbs"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
      std::filesystem::remove(entry.path());
    for (const std::string& name : c.empty_files) WriteFile(name, {});
    if (c.info_record) {
      std::vector<std::uint8_t> info(406, 0);
      info[0] = 1;
      WriteFile("msginfo.bbs", info);
    }
    const auto before = Snapshot();
    const std::int64_t start_ms = clock_.MonotonicMs();
    auto writer = Writer();
    EXPECT_EQ(writer->OpenBase(), status::kInconsistentBase);
    // 150 attempts have 149 pauses of 100 ms between them, 14900 ms on the virtual clock. Nobody
    // completes the base here, so the wait runs to its end before the status is returned.
    EXPECT_EQ(clock_.MonotonicMs() - start_ms, 149 * 100);
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(HudsonWriterTest, LockHeldOnEitherByteKeepsTheWriterWaiting) {
  for (std::uint64_t byte : {406, 407}) {
    SCOPED_TRACE(byte);
    auto writer = Writer();
    ASSERT_EQ(writer->OpenBase(), 0);
    // A second open of the same file plays the other program, so its lock has to conflict with the
    // writer's even within one process.
    platform::File other = files_.Open(Dir() + "/msginfo.bbs", platform::OpenMode::kReadWrite);
    // The record occupies offsets 0 to 405, so both lock bytes lie just past its end and cover no
    // data.
    ASSERT_EQ(other.LockByte(byte), 0);
    const auto before = Snapshot();
    const std::int64_t start_ms = clock_.MonotonicMs();
    EXPECT_EQ(Post(*writer, "Sysop", {"Hello"}), status::kLockFailed);
    EXPECT_EQ(clock_.MonotonicMs() - start_ms, 149 * 100);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(other.UnlockByte(byte), 0);
    // The same writer object succeeds once the byte is free, so a lock timeout must not leave it
    // closed or holding stale state.
    EXPECT_EQ(Post(*writer, "Sysop", {"Hello"}), 0);
  }
}

TEST_F(HudsonWriterTest, MissingDirectoryGivesTheDosError) {
  auto writer = std::make_unique<HudsonWriter>(files_, clock_);
  writer->SetBasePath("005" + Dir() + "/no/such/dir");
  // The error of the file system is passed on as it is, distinct from the status for a damaged
  // base.
  EXPECT_EQ(writer->OpenBase(), platform::doserr::kPathNotFound);
}

TEST_F(HudsonWriterTest, BasePathGivesBoardAndDirectory) {
  struct Case {
    std::string path;
    int board;
    std::string directory;
  };
  // The first three characters are the board and the rest is the directory, which gets a backslash
  // when it does not end in a separator. Blanks around the digit are accepted, text that is no
  // number gives board 0, and a path with nothing after the number gives a lone backslash.
  const std::vector<Case> cases = {
      {"005C:\\RA\\MSG\\", 5, "C:\\RA\\MSG\\"},
      {"012C:\\BBS\\MSG", 12, "C:\\BBS\\MSG\\"},
      {" 7 /srv/bbs/msg/", 7, "/srv/bbs/msg/"},
      {"abcC:\\MSG\\", 0, "C:\\MSG\\"},
      {"200", 200, "\\"},
      {"1", 1, "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HudsonWriter writer(files_, clock_);
    writer.SetBasePath(c.path);
    EXPECT_EQ(writer.board(), c.board);
    EXPECT_EQ(writer.directory(), c.directory);
  }
}

TEST_F(HudsonWriterTest, HeaderTextsAreFittedToTheirFields) {
  struct Case {
    std::string time, date;
    std::string stored_time, stored_date;
  };
  // Short values are filled with zeros on the left, long ones are cut on the right, and then the
  // separators are put at their fixed places. So "1-2-94" becomes "001-2-94" and then "00--2-94",
  // "1435" becomes "01435" and then "01:35", and "12/31/1994" is cut to "12/31/19" before its
  // slashes turn into dashes.
  const std::vector<Case> cases = {
      {"14:35:10", "12-31-94", "14:35", "12-31-94"},
      {"9:05", "1-2-94", "09:05", "00--2-94"},
      {"1435", "12/31/1994", "01:35", "12-31-19"},
  };
  auto writer = Writer();
  ASSERT_EQ(writer->OpenBase(), 0);
  for (const Case& c : cases) {
    writer->StartMessage();
    writer->SetTime(c.time);
    writer->SetDate(c.date);
    // Five characters over the field's 35, to show the cut in both the header and the receiver
    // index.
    writer->SetTo(std::string(40, 'T'));
    ASSERT_EQ(writer->WriteMessage(), 0);
  }
  const auto base = ReadHudsonBase(Dir());
  ASSERT_EQ(base->messages.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].time + " " + cases[i].date);
    EXPECT_EQ(base->messages[i].time, cases[i].stored_time);
    EXPECT_EQ(base->messages[i].date, cases[i].stored_date);
    EXPECT_EQ(base->messages[i].to, std::string(35, 'T'));
    EXPECT_EQ(base->messages[i].to_index, std::string(35, 'T'));
    // No sender was set, and the writer fills in this text instead of leaving the field empty.
    EXPECT_EQ(base->messages[i].from, "* Blank *");
  }
}

TEST_F(HudsonWriterTest, TextFillsBlocksOf255Characters) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::vector<std::size_t> block_lengths;
  };
  // The CR counts towards the block: 254 + 1 fills one exactly, while 255 + 1 spills one character
  // into a second. An empty text still takes one block, of length 0.
  const std::vector<Case> cases = {
      {"255 characters ending in CR", {std::string(254, 'a')}, {255}},
      {"one more character", {std::string(255, 'a')}, {255, 1}},
      {"empty text", {}, {0}},
      {"a thousand short lines", std::vector<std::string>(1000, "xy"), std::vector<std::size_t>(11, 255)},
      // Past the 64 blocks of the DOS text buffer: the buffer grows.
      {"100 full blocks", std::vector<std::string>(100, std::string(254, 'c')),
       std::vector<std::size_t>(100, 255)},
  };
  auto writer = Writer();
  ASSERT_EQ(writer->OpenBase(), 0);
  std::vector<std::string> texts;
  for (const Case& c : cases) {
    writer->StartMessage();
    std::string text;
    for (const std::string& line : c.lines) {
      writer->AddLine(line);
      text += line + "\r";
    }
    texts.push_back(text);
    ASSERT_EQ(writer->WriteMessage(), 0);
  }
  const auto base = ReadHudsonBase(Dir());
  const auto txt = ReadBaseFile(Dir(), "MSGTXT.BBS");
  ASSERT_EQ(base->messages.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const HudsonMessage& m = base->messages[i];
    std::vector<std::size_t> lengths;
    // The first byte of a 256-byte block is its length. It is read raw here because the joined
    // text no longer shows where the blocks ended.
    for (std::size_t b = 0; b < m.block_count; ++b) lengths.push_back((*txt)[(m.first_block + b) * 256]);
    std::vector<std::size_t> expected = cases[i].block_lengths;
    // A thousand lines of "xy" and CR make 3000 characters: 11 full blocks hold 2805 and the last
    // one the remaining 195.
    if (cases[i].name == "a thousand short lines") expected.push_back(3000 - 11 * 255);
    EXPECT_EQ(lengths, expected);
    EXPECT_EQ(m.text, texts[i]);
  }
}

TEST_F(HudsonWriterTest, BoardCountsSitAtTheirOffsets) {
  auto writer = Writer("007");
  ASSERT_EQ(writer->OpenBase(), 0);
  ASSERT_EQ(Post(*writer, "Sysop", {"a"}), 0);
  ASSERT_EQ(Post(*writer, "Sysop", {"b"}), 0);
  const auto info = ReadBaseFile(Dir(), "MSGINFO.BBS");
  // Board 7 has its count at 6 + 2 * (7 - 1) = 18.
  EXPECT_EQ(Le(*info, 18, 2), 2u);
  EXPECT_EQ(Le(*info, 2, 2), 2u);
  EXPECT_EQ(Le(*info, 4, 2), 2u);
}

TEST_F(HudsonWriterTest, CountersAreReadAgainUnderTheLock) {
  auto first = Writer("001");
  auto second = Writer("002");
  // Both writers open the base while it is empty. If either relied on the counters seen at that
  // moment, two messages would share number 1 and the same text block.
  ASSERT_EQ(first->OpenBase(), 0);
  ASSERT_EQ(second->OpenBase(), 0);
  ASSERT_EQ(Post(*first, "A", {"one"}), 0);
  ASSERT_EQ(Post(*second, "B", {"two"}), 0);
  ASSERT_EQ(Post(*first, "C", {"three"}), 0);
  const auto base = ReadHudsonBase(Dir());
  EXPECT_EQ(base->highest, 3);
  EXPECT_EQ(base->total, 3);
  EXPECT_EQ(base->board_counts[0], 2);
  EXPECT_EQ(base->board_counts[1], 1);
  ASSERT_EQ(base->messages.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(base->messages[i].number, i + 1);
    EXPECT_EQ(base->messages[i].first_block, i);
  }
  EXPECT_EQ(base->messages[1].text, "two\r");
}

TEST_F(HudsonWriterTest, HighestNumber65535IsRefusedWithoutWrapping) {
  WriteEmptyBase(65535, 100);
  auto writer = Writer();
  ASSERT_EQ(writer->OpenBase(), 0);
  const auto before = Snapshot();
  // The next number, 65536, would not fit in 16 bits and would wrap to 0. Opening such a base
  // still works; just the post is refused.
  EXPECT_EQ(Post(*writer, "Sysop", {"Hello"}), status::kBaseFull);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(HudsonWriterTest, FullTextFileIsRefused) {
  struct Case {
    std::uint64_t blocks_before;
    std::size_t lines;  // 254 characters each, one block per line
    int status;
  };
  // The pair 65280 and 65281 marks the limit on blocks already present. In the third case the
  // start is still allowed, but the last block would be 65280 + 300 - 1 = 65579, beyond 65535, so
  // the length of the new text has to be counted in before writing.
  const std::vector<Case> cases = {
      {65281, 1, status::kBaseFull},
      {65280, 1, status::kOk},
      {65280, 300, status::kBaseFull},  // its last blocks would have no 16-bit number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.blocks_before) + " blocks, " + std::to_string(c.lines) + " lines");
    WriteEmptyBase(10, 10);
    std::filesystem::resize_file(PathOf("MSGTXT.BBS"), c.blocks_before * 256);
    auto writer = Writer();
    ASSERT_EQ(writer->OpenBase(), 0);
    EXPECT_EQ(Post(*writer, "Sysop", std::vector<std::string>(c.lines, std::string(254, 'x'))), c.status);
    const auto base = ReadHudsonBase(Dir());
    EXPECT_EQ(base->messages.size(), c.status == status::kOk ? 1u : 0u);
    // A refused post must not use up a number, so the highest stays at 10.
    EXPECT_EQ(base->highest, c.status == status::kOk ? 11 : 10);
  }
}

TEST_F(HudsonWriterTest, TornRecordsAtTheEndAreWrittenOver) {
  auto writer = Writer();
  ASSERT_EQ(writer->OpenBase(), 0);
  ASSERT_EQ(Post(*writer, "Sysop", {"first"}), 0);
  ASSERT_EQ(writer->CloseBase(), 0);
  // These sizes leave one whole record and a fragment in three of the files. The new record has to
  // start at the last whole boundary; appended after the fragment, it would be misaligned for a
  // reader that divides the file by the record size.
  std::filesystem::resize_file(PathOf("msghdr.bbs"), 187 + 100);
  std::filesystem::resize_file(PathOf("msgtxt.bbs"), 256 + 17);
  std::filesystem::resize_file(PathOf("msgidx.bbs"), 3 + 2);
  ASSERT_EQ(writer->OpenBase(), 0);
  ASSERT_EQ(Post(*writer, "Sysop", {"second"}), 0);
  const auto base = ReadHudsonBase(Dir());
  ASSERT_EQ(base->messages.size(), 2u);
  EXPECT_EQ(base->index_records, 2u);
  EXPECT_EQ(base->messages[1].number, 2);
  EXPECT_EQ(base->messages[1].first_block, 1);
  EXPECT_EQ(base->messages[1].text, "second\r");
  EXPECT_EQ(base->messages[1].index_number, 2);
}

TEST_F(HudsonWriterTest, LockHeldElsewhereGivesUpAfter150AttemptsWithoutWriting) {
  auto writer = Writer();
  ASSERT_EQ(writer->OpenBase(), 0);
  platform::File other = files_.Open(Dir() + "/msginfo.bbs", platform::OpenMode::kReadWrite);
  ASSERT_EQ(other.LockByte(406), 0);
  const auto before = Snapshot();
  const std::int64_t start_ms = clock_.MonotonicMs();
  EXPECT_EQ(Post(*writer, "Sysop", {"Hello"}), status::kLockFailed);
  EXPECT_EQ(clock_.MonotonicMs() - start_ms, 149 * 100);
  // Giving up must leave no trace, not even in the counters.
  EXPECT_EQ(Snapshot(), before);
  ASSERT_EQ(other.UnlockByte(406), 0);
  EXPECT_EQ(Post(*writer, "Sysop", {"Hello"}), 0);
  // Released again after the write.
  EXPECT_EQ(other.LockByte(406), 0);
}

TEST_F(HudsonWriterTest, FailureUnderTheLockReleasesItAndKeepsTheCounters) {
  auto writer = Writer();
  ASSERT_EQ(writer->OpenBase(), 0);
  ASSERT_EQ(Post(*writer, "Sysop", {"one"}), 0);
  // The writer already has the base open, so the short record is met during the post, when the
  // counters are read again under the lock.
  std::filesystem::resize_file(PathOf("msginfo.bbs"), 100);
  const auto before = Snapshot();
  EXPECT_EQ(Post(*writer, "Sysop", {"two"}), status::kInconsistentBase);
  EXPECT_EQ(Snapshot(), before);
  platform::File other = files_.Open(Dir() + "/msginfo.bbs", platform::OpenMode::kReadWrite);
  // Locking from a second handle succeeds only if the failed post has released the byte.
  EXPECT_EQ(other.LockByte(406), 0);
}

TEST_F(HudsonWriterTest, WriteFailingHalfWayLeavesTheBaseAsItWasAndTheLockFree) {
  auto writer = Writer();
  ASSERT_EQ(writer->OpenBase(), 0);
  ASSERT_EQ(Post(*writer, "Sysop", {"one"}), 0);
  // The text, appended last, cannot grow: the header and both index records
  // are already written when it fails.
  constexpr std::uint64_t kLimit = 256 * 256;
  // The text file is extended to exactly the limit, 256 blocks, so one more block cannot be
  // written. The header and index files are far smaller and still can grow.
  std::filesystem::resize_file(PathOf("msgtxt.bbs"), kLimit);
  const auto before = Snapshot();
  {
    // The braces end the limit before the later post, which has to extend the text file.
    platform::testing::FileSizeLimit limit(kLimit);
    EXPECT_EQ(Post(*writer, "Sysop", {"two"}), platform::doserr::kDiskWriteError);
  }
  // The header and index records written before the failure have to be gone again, with the
  // counters unchanged.
  EXPECT_EQ(Snapshot(), before);
  platform::File other = files_.Open(Dir() + "/msginfo.bbs", platform::OpenMode::kReadWrite);
  ASSERT_EQ(other.LockByte(406), 0);
  // Without this the following post would wait for the byte and end in kLockFailed.
  ASSERT_EQ(other.UnlockByte(406), 0);

  ASSERT_EQ(Post(*writer, "Sysop", {"three"}), 0);
  const auto base = ReadHudsonBase(Dir());
  // The failed post consumed no number, so "three" is message 2.
  EXPECT_EQ(base->highest, 2);
  ASSERT_EQ(base->messages.size(), 2u);
  EXPECT_EQ(base->index_records, 2u);
  EXPECT_EQ(base->to_index_records, 2u);
  EXPECT_EQ(base->messages[1].number, 2);
  // The extended text file already holds blocks 0 to 255, so the new text starts at 256.
  EXPECT_EQ(base->messages[1].first_block, 256);
  EXPECT_EQ(base->messages[1].text, "three\r");
}

}  // namespace
}  // namespace vel::msgbase::testing
