#include "common/PageTune.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/testing/TempDirectory.h"

namespace vel {
namespace {

TuneStep Tone(int frequency_hz, int duration_cs) { return {TuneCommand::kTone, frequency_hz, duration_cs}; }
TuneStep Wait(int duration_cs) { return {TuneCommand::kWait, 0, duration_cs}; }
// The default step, which is the expected result for a line that is no complete, valid command.
const TuneStep kNone{};

TEST(ParseTuneLineTest, Table) {
  struct Case {
    std::string line;
    TuneStep expected;
  };
  // Numbers are unsigned decimals from 0 to 32767, so 32768 and signed values void the line.
  // Fields are parted by spaces, not tabs, and words after the last needed number are ignored.
  const std::vector<Case> cases = {
      {"tone 880 50", Tone(880, 50)},
      {"TONE  880   50", Tone(880, 50)},
      {"Tone 440 5", Tone(440, 5)},
      {" TONE 880 50", Tone(880, 50)},
      {"    TONE 880 50", Tone(880, 50)},  // a run of leading spaces becomes one
      {"TONE 880 50 ", Tone(880, 50)},
      {"TONE 880 50 trailing words", Tone(880, 50)},
      {"WAIT 100", Wait(100)},
      {"wait 4", Wait(4)},
      {"WAIT 0", Wait(0)},
      {"TONE 0 10", Tone(0, 10)},
      {"TONE 32767 32767", Tone(32767, 32767)},
      {"REM a note", kNone},
      {"", kNone},
      {" ", kNone},
      {"TONES 880 50", kNone},
      {"TONE", kNone},
      {"TONE 880", kNone},
      {"TONE 880 ", kNone},
      {"WAIT", kNone},
      {"WAIT ", kNone},
      {"TONE abc 10", kNone},
      {"TONE 880 1O", kNone},
      {"TONE -880 50", kNone},
      {"TONE +880 50", kNone},
      {"WAIT 32768", kNone},
      {"WAIT 99999999999999999999", kNone},
      {"TONE\t880 50", kNone},
      {std::string("TONE 880 50\0", 12), kNone},  // the NUL is part of the last field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line: \"" + c.line + "\"");
    EXPECT_EQ(ParseTuneLine(c.line), c.expected);
  }
}

class TuneReaderTest : public ::testing::Test {
 protected:
  TuneReader Open(const std::string& content) {
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the file is opened. Binary mode keeps the line ends exactly as given.
    std::ofstream(dir_.path() + "/TUNE.VEL", std::ios::binary) << content;
    return TuneReader(files_.Open("TUNE.VEL", platform::OpenMode::kRead), termination_);
  }
  // Lines of two passes over the file, with the end marks.
  static std::vector<std::string> TwoPasses(TuneReader& reader) {
    std::vector<std::string> lines;
    for (int pass = 0; pass < 2; ++pass) {
      // The line is read before at_end() is asked, so an empty file still counts as one empty line
      // per pass.
      do {
        lines.push_back(reader.NextLine());
      } while (!reader.at_end());
      lines.push_back("<end>");
    }
    return lines;
  }

  platform::testing::TempDirectory dir_;
  platform::MapEnvironment env_;
  platform::FileSystem files_{dir_.path(), env_, platform::kNoTermination};
  struct AskedToEnd final : platform::Termination {
    bool Requested() const override { return asked; }
    bool asked = false;
  } termination_;
};

TEST_F(TuneReaderTest, LineEndsAndWrapAround) {
  struct Case {
    std::string name;
    std::string content;
    std::vector<std::string> pass;
  };
  const std::vector<Case> cases = {
      {"CR LF", "TONE 1 2\r\nWAIT 3\r\n", {"TONE 1 2", "WAIT 3"}},
      {"LF", "TONE 1 2\nWAIT 3\n", {"TONE 1 2", "WAIT 3"}},
      {"lone CR", "TONE 1 2\rWAIT 3\r", {"TONE 1 2", "WAIT 3"}},
      {"no final line end", "TONE 1 2\r\nWAIT 3", {"TONE 1 2", "WAIT 3"}},
      {"blank lines count", "A\r\n\r\nB\r\n", {"A", "", "B"}},
      {"Ctrl-Z ends the text",
       "A\r\nB\r\n\x1a"
       "C\r\n",
       {"A", "B"}},
      {"empty file", "", {""}},
      {"byte-order mark, also on the second pass", "\xEF\xBB\xBFTONE 1 2\r\n", {"TONE 1 2"}},
      {"only a byte-order mark", "\xEF\xBB\xBF", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TuneReader reader = Open(c.content);
    std::vector<std::string> expected;
    for (int pass = 0; pass < 2; ++pass) {
      expected.insert(expected.end(), c.pass.begin(), c.pass.end());
      expected.push_back("<end>");
    }
    EXPECT_EQ(TwoPasses(reader), expected);
  }
}

TEST_F(TuneReaderTest, LongLinesAreCutAndTheirRestSkipped) {
  // The line has 307 characters, so the cut drops the X at its end. If the rest were not skipped,
  // it would come out as the next line instead of the tone.
  std::string long_line = "WAIT 7" + std::string(300, ' ') + "X";
  TuneReader reader = Open(long_line + "\r\nTONE 440 1\r\n");
  std::string first = reader.NextLine();
  EXPECT_EQ(first.size(), TuneReader::kMaxLineLength);
  EXPECT_EQ(ParseTuneLine(first), Wait(7));
  EXPECT_EQ(reader.NextStep(), Tone(440, 1));
  EXPECT_TRUE(reader.at_end());
}

TEST_F(TuneReaderTest, AnEndAskedForStopsAFileWithoutLineEndsAtOnce) {
  // Megabytes of one line would otherwise be read to their end first.
  TuneReader reader = Open("TONE 440 1" + std::string(8 << 20, ' '));
  termination_.asked = true;
  // The file starts with a valid tone, yet the line comes back empty because the request is
  // honoured first.
  EXPECT_EQ(reader.NextLine(), "");
  EXPECT_TRUE(reader.at_end());
}

TEST_F(TuneReaderTest, LineEndsAcrossReadBuffersStayWhole) {
  // A CR LF pair split between two reads of the file must not yield an empty line.
  for (std::size_t length = 4090; length <= 4100; ++length) {
    SCOPED_TRACE("first line length " + std::to_string(length));
    // The length includes "REM". At 4095 the CR is at offset 4095 and the LF at 4096, which parts
    // them if the file is read in 4096-byte blocks.
    TuneReader reader = Open("REM" + std::string(length - 3, '.') + "\r\nWAIT 5\r\n");
    EXPECT_EQ(reader.NextStep(), kNone);
    // A stray empty line would parse as an empty step and show up here in place of the wait.
    EXPECT_EQ(reader.NextStep(), Wait(5));
    EXPECT_TRUE(reader.at_end());
  }
}

}  // namespace
}  // namespace vel
