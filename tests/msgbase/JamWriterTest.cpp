/*
 * Drives JamWriter against real message base files in a scratch directory and reads the outcome
 * back with ReadJamBase or byte by byte. A typical test opens a writer, fills a message, calls
 * WriteMessage and then compares the header, text and index files with expected values. Refusal
 * tests take a Snapshot before the write and demand the same one after it, so a failed write must
 * leave no trace. Several also lock byte 0 of the .JHR through a second handle, to prove that the
 * writer let go of it. The last test leaves files aside and checks the conversion of date and time
 * texts.
 */
#include "msgbase/JamWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "msgbase/BaseFixture.h"
#include "platform/RunTimeError.h"
#include "tests/support/FileSizeLimit.h"

namespace vel::msgbase::testing {
namespace {

// The helpers are public because the case tables call them on a JamWriterTest& from lambdas inside
// a TEST_F body. That body belongs to a derived class, and C++ refuses protected access through a
// reference to the base type.
class JamWriterTest : public BaseFixture {
 public:
  // Each test starts from an empty base numbered from 1, since gtest builds a new fixture object
  // per test. Tests that need another base number call CreateJamBase again.
  JamWriterTest() { CreateJamBase(Dir(), "sysop", 1); }

  // The default name is upper case while the fixture's files are lower case, so opening also
  // depends on names being found regardless of case. OpenBase is checked with EXPECT because
  // ASSERT cannot be used in a function that returns a value; after a failure the caller still
  // gets a writer, but one without an open base.
  std::unique_ptr<JamWriter> OpenWriter(const std::string& base = "SYSOP") {
    auto writer = std::make_unique<JamWriter>(files_, clock_);
    writer->SetBasePath(Dir() + "/" + base);
    EXPECT_EQ(writer->OpenBase(), 0);
    return writer;
  }

  // StartMessage comes first so that nothing of an earlier or refused message carries over, which
  // lets tests call this repeatedly on one writer. The private flag is not set here; a test that
  // wants it sets it between Fill and WriteMessage.
  void Fill(JamWriter& writer, const std::string& to, const std::vector<std::string>& lines) {
    writer.StartMessage();
    writer.AddKludge("\x01PID: Velmora v3.80");
    for (const std::string& line : lines) writer.AddLine(line);
    writer.SetTo(to);
    writer.SetFrom("John Doe");
    writer.SetSubject("Chat");
    writer.SetDate("01-15-95");
    writer.SetTime("13:07:45");
    writer.SetLocal(true);
  }

  // A base that cannot be read fails the test and becomes an empty JamBase. Callers therefore
  // check the number of messages first or use at(0), which throws instead of reading past the end.
  JamBase Read() {
    auto base = ReadJamBase(Dir(), "sysop");
    EXPECT_TRUE(base);
    return base.value_or(JamBase{});
  }
};

TEST_F(JamWriterTest, FirstMessageOfANewBase) {
  auto writer = OpenWriter();
  Fill(*writer, "Sysop", {"Hello", "", "Bye"});
  writer->SetPrivate(true);
  // The trailing 12, 0, 30 is the time of day, which comes back as 12:00:30 in date_processed. The
  // processing date is taken from the clock, the writing date from the message's own texts.
  clock_.SetNow({1998, 6, 1, 1, 12, 0, 30});
  ASSERT_EQ(writer->WriteMessage(), 0);
  ASSERT_EQ(writer->CloseBase(), 0);

  const JamBase base = Read();
  EXPECT_EQ(base.active, 1u);
  EXPECT_EQ(base.mod_counter, 1u);
  EXPECT_EQ(base.base_number, 1u);
  // The creation date stays as the base was made; writing a message must not renew it.
  EXPECT_EQ(base.date_created, 0x2EAD1234u);
  ASSERT_EQ(base.messages.size(), 1u);
  const JamMessage& m = base.messages[0];
  // The first header follows directly after the 1024 byte base header.
  EXPECT_EQ(m.header_offset, 1024u);
  EXPECT_EQ(m.revision, 1);
  EXPECT_EQ(m.number, 1u);
  EXPECT_EQ(m.text_offset, 0u);
  // Each line is closed by a single CR, so the empty line shows up as two CRs in a row.
  EXPECT_EQ(m.text, "Hello\r\rBye\r");
  EXPECT_EQ(m.text_len, m.text.size());
  // The 1 comes from SetLocal in Fill and the 4 from SetPrivate above; 0x00800000 is JAM's bit for
  // a message of the local type.
  EXPECT_EQ(m.attribute, 0x00800000u + 1 + 4);
  // All bits set means that there is no CRC: this message has no MSGID, no REPLY and no password.
  EXPECT_EQ(m.msgid_crc, 0xFFFFFFFFu);
  EXPECT_EQ(m.replycrc, 0xFFFFFFFFu);
  EXPECT_EQ(m.password_crc, 0xFFFFFFFFu);
  // 15 January 1995 13:07:00 and 1 June 1998 12:00:30 as seconds since 1970.
  EXPECT_EQ(m.date_written, 790175220u);
  EXPECT_EQ(m.date_processed, 896702430u);
  ASSERT_EQ(m.subfields.size(), 4u);
  // The order matters: kludges come first because they are added while the message is built, then
  // receiver, sender and subject. The PID subfield holds only the value, without the control
  // character and the keyword.
  const std::vector<std::pair<std::uint16_t, std::string>> expected = {
      {7, "Velmora v3.80"}, {3, "Sysop"}, {2, "John Doe"}, {6, "Chat"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(m.subfields[i].id, expected[i].first);
    EXPECT_EQ(m.subfields[i].data, expected[i].second);
  }
  ASSERT_EQ(base.index.size(), 1u);
  // The index CRC is taken over the lower case name, although the header keeps "Sysop" as typed.
  EXPECT_EQ(base.index[0].to_crc, JamCrc("sysop"));
  EXPECT_EQ(base.index[0].header_offset, 1024u);
}

TEST_F(JamWriterTest, MessagesFollowEachOtherAndAreNumberedFromTheBaseNumber) {
  // Replaces the fixture's base, so the three messages must get the numbers 500, 501 and 502.
  CreateJamBase(Dir(), "sysop", 500);
  auto writer = OpenWriter();
  for (const char* to : {"Sysop", "Co SysOp", "sysop"}) {
    Fill(*writer, to, {std::string("to ") + to});
    ASSERT_EQ(writer->WriteMessage(), 0);
  }
  // The writer is still open here, so everything must have reached the files by the time
  // WriteMessage returns.
  const JamBase base = Read();
  EXPECT_EQ(base.active, 3u);
  EXPECT_EQ(base.mod_counter, 3u);
  ASSERT_EQ(base.messages.size(), 3u);
  // Texts lie in the .JDT without gaps. "to Sysop" and its CR take 9 bytes and "to Co SysOp" with
  // its CR takes 12, so the offsets are 0, 9 and 21.
  std::uint32_t text_offset = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(base.messages[i].number, 500 + i);
    EXPECT_EQ(base.messages[i].text_offset, text_offset);
    EXPECT_EQ(base.index[i].header_offset, base.messages[i].header_offset);
    text_offset += base.messages[i].text_len;
  }
  EXPECT_EQ(base.index[1].to_crc, JamCrc("co sysop"));
  // "Sysop" and "sysop" must share a CRC, or a reader looking for mail by name would miss one
  // spelling.
  EXPECT_EQ(base.index[2].to_crc, base.index[0].to_crc);
  EXPECT_EQ(base.messages[2].text, "to sysop\r");
}

TEST_F(JamWriterTest, EmptyTextsGiveNoSubfieldAndLongOnesAreCut) {
  auto writer = OpenWriter();
  writer->StartMessage();
  // The blanks before the value are dropped before it is cut: of the 50 letters exactly 40 remain,
  // with no blank in front.
  writer->AddKludge("\x01PID:   " + std::string(50, 'p') + "  ");
  writer->AddKludge("\x01MSGID: 1:2/3 12345678");
  writer->AddKludge("\x01TZUTC: 0100");
  writer->SetTo(std::string(70, 't'));
  writer->SetSubject("");
  ASSERT_EQ(writer->WriteMessage(), 0);
  const JamMessage m = Read().messages.at(0);
  // PID, MSGID, TZUTC and the receiver make four. The empty subject and the sender, which is never
  // set, give no subfield at all rather than one of length 0.
  ASSERT_EQ(m.subfields.size(), 4u);
  EXPECT_EQ(m.Subfield(7), std::string(40, 'p'));
  EXPECT_EQ(m.Subfield(4), "1:2/3 12345678");
  // A kludge without a subfield type of its own is stored under 2000 and keeps its keyword, since
  // the type alone would not tell what it is.
  EXPECT_EQ(m.Subfield(2000), "TZUTC: 0100");
  EXPECT_EQ(m.Subfield(3), std::string(65, 't'));
  // A message without lines is valid and gets an empty text.
  EXPECT_EQ(m.text, "");
}

TEST_F(JamWriterTest, SubfieldsThatDoNotFitTheAreaAreLeftOut) {
  auto writer = OpenWriter();
  writer->StartMessage();
  // Each kludge takes 8 bytes of subfield header, 8 for "X-LONG: " and 100 letters, 116 in all. 34
  // of them make 3944 bytes; a 35th would make 4060 and pass the limit of 4000.
  for (int i = 0; i < 40; ++i) writer->AddKludge("\x01X-LONG: " + std::string(100, char('a' + i % 26)));
  writer->SetTo("Sysop");
  ASSERT_EQ(writer->WriteMessage(), 0);
  const JamMessage m = Read().messages.at(0);
  std::size_t area = 0;
  for (const JamSubfield& field : m.subfields) area += 8 + field.data.size();
  EXPECT_LT(area, 4000u);
  // 34 of 116 bytes fit; the receiver's 13 bytes still find room after them.
  EXPECT_EQ(m.subfields.size(), 35u);
  // A subfield that does not fit is skipped without closing the area to later, smaller ones: 3944
  // + 8 + 5 gives 3957. Without this a message with many kludges would lose its receiver.
  EXPECT_EQ(m.Subfield(3), "Sysop");
}

TEST_F(JamWriterTest, LongTextGoesThroughASpillFileInTheCurrentDirectory) {
  auto writer = OpenWriter();
  writer->StartMessage();
  // With its CR this line makes exactly 4000 bytes, which still stay in memory. The two bytes of
  // the next line are what forces the spill file.
  writer->AddLine(std::string(3999, 'a'));
  EXPECT_FALSE(writer->spill_file_name());
  writer->AddLine("b");
  ASSERT_TRUE(writer->spill_file_name());
  EXPECT_TRUE(std::filesystem::exists(PathOf(*writer->spill_file_name())));
  // The expected text is 4000 + 2 + 300 * 101 = 34302 bytes. The letters change from line to line,
  // so blocks that are swapped, lost or repeated in the copy would show.
  std::string text = std::string(3999, 'a') + "\rb\r";
  for (int i = 0; i < 300; ++i) {
    const std::string line(100, char('A' + i % 26));
    writer->AddLine(line);
    text += line + "\r";
  }
  writer->SetTo("Sysop");
  ASSERT_EQ(writer->WriteMessage(), 0);
  EXPECT_FALSE(writer->spill_file_name());
  // Only .JHR, .JDT and .JDX may remain: the spill file has to be deleted, not merely forgotten by
  // the writer.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 3);
  const JamMessage m = Read().messages.at(0);
  EXPECT_EQ(m.text_len, text.size());
  EXPECT_EQ(m.text, text);
}

TEST_F(JamWriterTest, LockHeldElsewhereGivesUpAfter150AttemptsWithoutWriting) {
  auto writer = OpenWriter();
  platform::File other = files_.Open(Dir() + "/sysop.jhr", platform::OpenMode::kReadWrite);
  // A second handle holds byte 0 of the .JHR, the byte on which programs sharing a base agree as
  // its lock.
  ASSERT_EQ(other.LockByte(0), 0);
  Fill(*writer, "Sysop", {"Hello"});
  const auto before = Snapshot();
  const std::int64_t start_ms = clock_.MonotonicMs();
  EXPECT_EQ(writer->WriteMessage(), status::kLockFailed);
  // 150 attempts have 149 pauses of 100 ms between them, 14900 ms in all; there is no pause after
  // the last one.
  EXPECT_EQ(clock_.MonotonicMs() - start_ms, 149 * 100);
  EXPECT_EQ(Snapshot(), before);
  ASSERT_EQ(other.UnlockByte(0), 0);
  Fill(*writer, "Sysop", {"again"});
  EXPECT_EQ(writer->WriteMessage(), 0);
  // The lock can be taken again at once, so the successful write has released it.
  EXPECT_EQ(other.LockByte(0), 0);
}

TEST_F(JamWriterTest, BrokenOrMissingBaseIsNotOpened) {
  struct Case {
    const char* name;
    std::function<void(JamWriterTest&)> prepare;
    int status;
  };
  const std::vector<Case> cases = {
      {"no .JDX", [](JamWriterTest& t) { std::filesystem::remove(t.PathOf("sysop.jdx")); },
       platform::doserr::kFileNotFound},
      {"no .JHR", [](JamWriterTest& t) { std::filesystem::remove(t.PathOf("sysop.jhr")); },
       platform::doserr::kFileNotFound},
      {"short base header",
       [](JamWriterTest& t) { std::filesystem::resize_file(t.PathOf("sysop.jhr"), 1000); },
       status::kInconsistentBase},
      {"no JAM signature",
       [](JamWriterTest& t) { t.WriteFile("sysop.jhr", std::vector<std::uint8_t>(1024, 'x')); },
       status::kInconsistentBase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes the base whole again, because the case before has removed or spoiled one of its files.
    CreateJamBase(Dir(), "sysop", 1);
    c.prepare(*this);
    const auto before = Snapshot();
    JamWriter writer(files_, clock_);
    writer.SetBasePath(Dir() + "/sysop");
    EXPECT_EQ(writer.OpenBase(), c.status);
    // Going on after a failed OpenBase must be harmless: the message can be filled, but
    // WriteMessage reports an error and creates or changes no file.
    Fill(writer, "Sysop", {"Hello"});
    EXPECT_NE(writer.WriteMessage(), 0);
    EXPECT_EQ(Snapshot(), before);
  }
}

// Damage another program may leave in a base of two messages: each is found
// before anything is written, by a writer opening the base afterwards and by
// one that had it open before.
TEST_F(JamWriterTest, DamagedBaseIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::function<void(JamWriterTest&, const JamBase&)> damage;
  };
  const auto cut = [](JamWriterTest& t, const char* name, std::uint64_t size) {
    std::filesystem::resize_file(t.PathOf(name), size);
  };
  const std::vector<Case> cases = {
      {".JHR cut to its base header", [&](JamWriterTest& t, const JamBase&) { cut(t, "sysop.jhr", 1024); }},
      {".JHR cut inside the last header's fixed part",
       [&](JamWriterTest& t, const JamBase& b) { cut(t, "sysop.jhr", b.messages[1].header_offset + 40); }},
      {".JHR cut inside the last header's subfields",
       [&](JamWriterTest& t, const JamBase&) { cut(t, "sysop.jhr", *t.files_.SizeOf("sysop.jhr") - 3); }},
      {".JDT cut inside the last text",
       [&](JamWriterTest& t, const JamBase& b) { cut(t, "sysop.jdt", b.text_size - 2); }},
      {".JDT empty", [&](JamWriterTest& t, const JamBase&) { cut(t, "sysop.jdt", 0); }},
      // A writer that stores the header before the index record stopped
      // half way through the record: the header is there, unindexed.
      {"torn last .JDX record whose header is there",
       [&](JamWriterTest& t, const JamBase&) { cut(t, "sysop.jdx", 8 + 4); }},
  };
  // A writer that already has the base open does not pass through OpenBase again, so WriteMessage
  // has to find the damage by itself.
  for (bool open_before : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (open_before ? ", base open before" : ""));
      CreateJamBase(Dir(), "sysop", 1);
      auto writer = OpenWriter();
      Fill(*writer, "Sysop", {"one"});
      ASSERT_EQ(writer->WriteMessage(), 0);
      Fill(*writer, "Sysop", {"two", "lines"});
      ASSERT_EQ(writer->WriteMessage(), 0);
      if (!open_before) writer->CloseBase();
      // The base is read while still whole, because the cases take the offsets and sizes for their
      // cuts from it.
      c.damage(*this, Read());
      const auto before = Snapshot();
      if (!open_before) {
        EXPECT_EQ(writer->OpenBase(), status::kInconsistentBase);
      }
      Fill(*writer, "Sysop", {"three"});
      // After a refused OpenBase there is no open base to write to, so the status is 6 and not the
      // one for an inconsistent base.
      EXPECT_EQ(writer->WriteMessage(), open_before ? status::kInconsistentBase : 6);
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

// What healthy bases hold besides whole messages: a torn index record that no
// header belongs to (written over), a deleted last message (its header stays,
// its index record is FFFFFFFFh twice), a base number of 0 (1 from the first
// message on).
TEST_F(JamWriterTest, HealthyOdditiesAreWrittenAfter) {
  struct Case {
    const char* name;
    std::uint32_t base_number;
    std::function<void(JamWriterTest&)> prepare;
    std::uint32_t new_number;
    std::size_t index_records;
  };
  const std::vector<Case> cases = {
      {"torn index record without a header", 1,
       [](JamWriterTest& t) {
         auto jdx = *ReadBaseFile(t.Dir(), "sysop.jdx");
         // Leaves 8 + 4 bytes. The new record must start at offset 8, over the torn one; appended
         // at offset 12 it would be out of step with the 8 byte records.
         jdx.insert(jdx.end(), {1, 2, 3, 4});
         t.WriteFile("sysop.jdx", jdx);
       },
       2, 2},
      {"deleted last message", 1,
       [](JamWriterTest& t) {
         auto writer = t.OpenWriter();
         t.Fill(*writer, "Sysop", {"deleted"});
         // A failing ASSERT leaves only this lambda; the test itself goes on with the checks that
         // follow.
         ASSERT_EQ(writer->WriteMessage(), 0);
         auto jdx = *ReadBaseFile(t.Dir(), "sysop.jdx");
         const std::uint32_t offset = t.Read().messages[1].header_offset;
         // Starts at 8 to spare the record of the first message.
         std::fill(jdx.begin() + 8, jdx.end(), 0xFF);
         t.WriteFile("sysop.jdx", jdx);
         auto jhr = *ReadBaseFile(t.Dir(), "sysop.jhr");
         // The attribute is a little endian 32 bit value at offset 52, so its highest bit is 0x80
         // in the byte at offset 55.
         jhr[offset + 52 + 3] |= 0x80;  // the deleted attribute
         t.WriteFile("sysop.jhr", jhr);
       },
       3, 3},
      {"600 deleted messages at the end, past a chunk of the index", 1,
       [](JamWriterTest& t) {
         auto writer = t.OpenWriter();
         // With the first message this makes 601 index records, of which the last 600 point to no
         // header. The writer has to search back through 4800 bytes to reach a live one, and the
         // new message still becomes number 602.
         for (int i = 0; i < 600; ++i) {
           t.Fill(*writer, "Sysop", {"deleted"});
           ASSERT_EQ(writer->WriteMessage(), 0);
         }
         auto jdx = *ReadBaseFile(t.Dir(), "sysop.jdx");
         auto jhr = *ReadBaseFile(t.Dir(), "sysop.jhr");
         for (const JamMessage& m : t.Read().messages) {
           if (m.number > 1) jhr[m.header_offset + 52 + 3] |= 0x80;
         }
         std::fill(jdx.begin() + 8, jdx.end(), 0xFF);
         t.WriteFile("sysop.jdx", jdx);
         t.WriteFile("sysop.jhr", jhr);
       },
       602, 602},
      {"base number 0", 0, [](JamWriterTest&) {}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreateJamBase(Dir(), "sysop", c.base_number);
    {
      auto writer = OpenWriter();
      Fill(*writer, "Sysop", {"first"});
      ASSERT_EQ(writer->WriteMessage(), 0);
    }
    EXPECT_EQ(Read().messages.at(0).number, 1u);
    c.prepare(*this);
    auto writer = OpenWriter();
    Fill(*writer, "Sysop", {"new"});
    ASSERT_EQ(writer->WriteMessage(), 0);
    const JamBase base = Read();
    ASSERT_EQ(base.index.size(), c.index_records);
    // Deleted messages keep their index positions, so the number goes on from the count of records
    // and not from the count of live messages.
    EXPECT_EQ(base.messages.back().number, c.new_number);
    EXPECT_EQ(base.messages.back().text, "new\r");
    EXPECT_EQ(base.index.back().header_offset, base.messages.back().header_offset);
  }
}

// Reads a little endian value, so the bytes 34 12 AD 2E give 0x2EAD1234. The cast comes before the
// shift because a byte of 0x80 or more, shifted by 24 as an int, would run into the sign bit.
// Bytes past the end make at() throw.
std::uint32_t Le32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes.at(at + i)) << (8 * i);
  return value;
}

// Readers take a message's number as the base number plus its index
// position: an empty base whose header says 0 would show its first message
// as number 0, which news gateways cannot serve. The header gets 1 with the
// first message; a base that already numbers its messages from 0 keeps that.
TEST_F(JamWriterTest, AnEmptyBaseWithBaseNumberZeroNumbersFromOne) {
  // The base is built by hand so that the test fixes the bytes themselves and does not depend on
  // how CreateJamBase treats a base number of 0.
  std::vector<std::uint8_t> jhr(1024, 0);
  const std::vector<std::uint8_t> start = {'J', 'A', 'M', 0, 0x34, 0x12, 0xAD, 0x2E};
  std::copy(start.begin(), start.end(), jhr.begin());  // the base number at offset 20 stays 0
  WriteFile("sysop.jhr", jhr);
  WriteFile("sysop.jdt", {});
  WriteFile("sysop.jdx", {});
  {
    auto writer = OpenWriter();
    Fill(*writer, "Sysop", {"first"});
    ASSERT_EQ(writer->WriteMessage(), 0);
  }
  jhr = *ReadBaseFile(Dir(), "sysop.jhr");
  const auto jdx = *ReadBaseFile(Dir(), "sysop.jdx");
  EXPECT_EQ(Le32At(jhr, 20), 1u);         // base number
  EXPECT_EQ(Le32At(jhr, 1024 + 48), 1u);  // the message's number
  ASSERT_EQ(jdx.size(), 8u);              // index position 0
  // The second half of an index record is the header's offset; the first half is the receiver's
  // CRC.
  EXPECT_EQ(Le32At(jdx, 4), 1024u);

  // Another program's base whose messages are numbered from 0.
  jhr[20] = 0;
  // Base number and stored number are both set back to 0, so that they agree with each other as in
  // a base numbered from 0 throughout.
  jhr[1024 + 48] = 0;
  WriteFile("sysop.jhr", jhr);
  {
    auto writer = OpenWriter();
    Fill(*writer, "Sysop", {"second"});
    ASSERT_EQ(writer->WriteMessage(), 0);
  }
  const JamBase base = Read();
  EXPECT_EQ(base.base_number, 0u);
  ASSERT_EQ(base.messages.size(), 2u);
  // Base number 0 plus index position 1. Raising the base number to 1 now would shift the first
  // message away from the number 0 stored in its header.
  EXPECT_EQ(base.messages[1].number, 1u);
  EXPECT_EQ(base.index[1].header_offset, base.messages[1].header_offset);
}

// A message reader that scans an area leaves the header and index files of
// an empty base and no text file; the writer makes the text file, in the case
// of the others' names. A base with messages and no text file stays refused.
TEST_F(JamWriterTest, EmptyBaseWithoutATextFileGetsOne) {
  for (bool upper : {false, true}) {
    SCOPED_TRACE(upper ? "SYSOP.JHR" : "sysop.jhr");
    // Clears what the fixture or the previous round left, since files in both spellings side by
    // side would make it unclear which ones are the base.
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
      std::filesystem::remove(entry.path());
    CreateJamBase(Dir(), "sysop", 1);
    std::filesystem::remove(PathOf("sysop.jdt"));
    if (upper) {
      std::filesystem::rename(PathOf("sysop.jhr"), PathOf("SYSOP.JHR"));
      std::filesystem::rename(PathOf("sysop.jdx"), PathOf("SYSOP.JDX"));
    }
    auto writer = OpenWriter();
    // The text file is there as soon as the base is open, before any message is written.
    EXPECT_EQ(NameOnDisk(Dir(), "sysop.jdt"), upper ? "SYSOP.JDT" : "sysop.jdt");
    Fill(*writer, "Sysop", {"Hello"});
    ASSERT_EQ(writer->WriteMessage(), 0);
    writer->CloseBase();
    EXPECT_EQ(ReadJamBase(Dir(), "sysop")->messages.at(0).text, "Hello\r");

    std::filesystem::remove(PathOf(*NameOnDisk(Dir(), "sysop.jdt")));
    const auto before = Snapshot();
    // Now the index holds a message whose text is gone. Making an empty text file here would hide
    // the loss, so opening fails and creates nothing.
    EXPECT_EQ(writer->OpenBase(), platform::doserr::kFileNotFound);
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(JamWriterTest, MsgIdAndReplyCrcsAreTheJamCrcOfTheirSubfields) {
  auto writer = OpenWriter();
  writer->StartMessage();
  writer->AddKludge("\x01MSGID: 1:2/3 ABCDEF01");
  writer->AddKludge("\x01REPLY: 1:2/4 0badcafe");
  writer->SetTo("Sysop");
  ASSERT_EQ(writer->WriteMessage(), 0);
  // The second message has no kludges, which shows that StartMessage forgets the CRCs of the first
  // one.
  writer->StartMessage();
  writer->SetTo("Sysop");
  ASSERT_EQ(writer->WriteMessage(), 0);
  const JamBase base = Read();
  ASSERT_EQ(base.messages.size(), 2u);
  EXPECT_EQ(base.messages[0].Subfield(4), "1:2/3 ABCDEF01");
  // The subfield keeps the capitals of the MSGID, but the CRC is taken over its lower case form,
  // so replies can be matched whatever the case.
  EXPECT_EQ(base.messages[0].msgid_crc, JamCrc("1:2/3 abcdef01"));
  EXPECT_EQ(base.messages[0].replycrc, JamCrc("1:2/4 0badcafe"));
  EXPECT_EQ(base.messages[1].msgid_crc, 0xFFFFFFFFu);
  EXPECT_EQ(base.messages[1].replycrc, 0xFFFFFFFFu);
}

TEST_F(JamWriterTest, HeaderBrokenAfterOpeningIsRefusedUnderTheLock) {
  auto writer = OpenWriter();
  Fill(*writer, "Sysop", {"Hello"});
  // The size stays right and only the content is wiped, signature included. The writer must read
  // the base header again at each write instead of relying on what it saw when opening.
  WriteFile("sysop.jhr", std::vector<std::uint8_t>(1024, 0));
  const auto before = Snapshot();
  EXPECT_EQ(writer->WriteMessage(), status::kInconsistentBase);
  EXPECT_EQ(Snapshot(), before);
  platform::File other = files_.Open(Dir() + "/sysop.jhr", platform::OpenMode::kReadWrite);
  // Giving up must also release the lock, or other programs would be shut out of the base.
  EXPECT_EQ(other.LockByte(0), 0);
}

TEST_F(JamWriterTest, SpillFileThatCannotBeMadeRefusesTheMessage) {
  // The current directory of this file system does not exist, so no spill file can be made there,
  // while the base still opens through its full path.
  platform::FileSystem elsewhere(Dir() + "/no/such/dir", env_, platform::kNoTermination);
  JamWriter writer(elsewhere, clock_);
  writer.SetBasePath(Dir() + "/sysop");
  ASSERT_EQ(writer.OpenBase(), 0);
  Fill(writer, "Sysop", {std::string(5000, 'x')});
  const auto before = Snapshot();
  // AddLine returns nothing that is checked here, so the failure to spill must be remembered and
  // reported by WriteMessage. A message cut short must not be stored.
  EXPECT_NE(writer.WriteMessage(), 0);
  EXPECT_EQ(Snapshot(), before);
  // The error belongs to the refused message only; a short one that needs no spill file goes
  // through on the same writer.
  Fill(writer, "Sysop", {"short"});
  EXPECT_EQ(writer.WriteMessage(), 0);
  EXPECT_EQ(Read().messages.at(0).text, "short\r");
}

TEST_F(JamWriterTest, WriteFailingHalfWayLeavesTheBaseAsItWasAndTheLockFree) {
  auto writer = OpenWriter();
  Fill(*writer, "Sysop", {"one"});
  ASSERT_EQ(writer->WriteMessage(), 0);
  // The header file, appended last, cannot grow: the text and the index
  // record are already written when it fails.
  const std::uint64_t limit_bytes = *files_.SizeOf("sysop.jhr");
  const auto before = Snapshot();
  Fill(*writer, "Sysop", {"two"});
  {
    platform::testing::FileSizeLimit limit(limit_bytes);
    EXPECT_EQ(writer->WriteMessage(), platform::doserr::kDiskWriteError);
  }
  EXPECT_EQ(Snapshot(), before);
  platform::File other = files_.Open(Dir() + "/sysop.jhr", platform::OpenMode::kReadWrite);
  ASSERT_EQ(other.LockByte(0), 0);
  // The test must give the lock back itself, or the write below would run out of attempts.
  ASSERT_EQ(other.UnlockByte(0), 0);

  Fill(*writer, "Sysop", {"three"});
  ASSERT_EQ(writer->WriteMessage(), 0);
  const JamBase base = Read();
  EXPECT_EQ(base.active, 2u);
  ASSERT_EQ(base.messages.size(), 2u);
  ASSERT_EQ(base.index.size(), 2u);
  // The failed message leaves no gap: the next one gets number 2, the number the failed one would
  // have had.
  EXPECT_EQ(base.messages[1].number, 2u);
  EXPECT_EQ(base.index[1].header_offset, base.messages[1].header_offset);
  EXPECT_EQ(base.messages[1].text, "three\r");
}

// Texts are month-day-year with a two digit year: 80 means 1980 and 79 means 2079. That last date
// gives 3471292740, which fits only an unsigned 32 bit value. Year 00 is the leap year 2000, so 29
// February is valid, and unreadable texts fall back to the start of 2000 instead of failing.
TEST(JamTime, DatesAndTimesAsSecondsSince1970) {
  struct Case {
    std::string date, time;
    std::uint32_t seconds;
  };
  const std::vector<Case> cases = {
      {"01-15-95", "13:07", 790175220u},  {"01-01-80", "00:00", 315532800u},
      {"12-31-79", "23:59", 3471292740u},                                     // 2079
      {"02-29-00", "12:00", 951825600u},  {"xx-yy-zz", "ab:cd", 946684800u},  // 1 January 2000 00:00
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date + " " + c.time);
    EXPECT_EQ(jam::JamTimeOfTexts(c.date, c.time), c.seconds);
  }
}

}  // namespace
}  // namespace vel::msgbase::testing
