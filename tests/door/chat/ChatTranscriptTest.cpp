// A chat's transcript as the SysOp reads it afterwards: both sides' lines
// with their times and speakers, a macro as the text shown, code page 437
// as UTF-8 without a raw control byte, and every completed line kept when
// the caller drops.

#include <gtest/gtest.h>

#include <filesystem>

#include "door/chat/ChatFixture.h"
#include "door/chat/ChatTranscript.h"

namespace vel::door::testing {
namespace {

std::string Text(const std::optional<std::vector<std::uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(no file)");
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The chat starts at 12:00:00 on the scenario's day.
constexpr std::string_view kFileName = "transcripts/1998-03-05-120000-node3.txt";

class TranscriptRun : public ChatRun {
 public:
  explicit TranscriptRun(bool ansi) {
    d.t.clock().SetNow(platform::LocalTime{.year = 1998, .month = 3, .day = 5, .hour = 12});
    d.door.state.caller.ansi = ansi;
    d.door.state.pageReason = "Help with \x82lan";
    d.door.settings.transcripts = true;
    d.door.settings.transcriptDirectory = d.t.dir() + "/transcripts";
  }
};

TEST(ChatTranscriptTest, BothSidesAMacroAndALostCarrierLeaveEveryCompletedLine) {
  const std::string header =
      "Chat transcript\nCaller: John Smith\nSysOp: The SysOp\nNode: 3\nReason: Help with \xC3\xA9lan\n"
      "Started: 1998-03-05 12:00:00\n\n";
  struct Case {
    const char* name;
    bool ansi;
    std::string expected;
  };
  const Case cases[] = {
      {"two windows", true,
       header +
           "12:00:01 The SysOp: Hello, be right back \n"
           "12:00:03 The SysOp: " +
           std::string(78, 'w') +
           "\n"
           "12:00:05 John Smith: Hi there caf\xC3\xA9\n"},
      {"line chat", false,
       header +
           "12:00:01 The SysOp: Hello, brb \n"
           "12:00:03 The SysOp: " +
           std::string(79, 'w') +
           "\n"
           "12:00:05 John Smith: Hi \xE2\x86\x90there caf\xC3\xA9\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TranscriptRun run(c.ansi);
    run.d.door.config.allowRemoteExit = false;
    run.keys().Pause(1000).Type("Hello, brb \r").Pause(2000).Type(std::string(80, 'w'));
    // The caller's ESC is text in the line chat and nothing in the windows;
    // the last line is never completed before the caller drops.
    run.caller()
        .Pause(2000)
        .Send("Hi \033there caf\x82\r")
        .Pause(2000)
        .Send("half a line")
        .Pause(100)
        .DropCarrier();
    EXPECT_EQ(run.RunChat(), 7);
    EXPECT_EQ(Text(run.d.t.ReadFile(kFileName)), c.expected);
    const auto perms = std::filesystem::status(run.d.t.dir() + "/" + std::string(kFileName)).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
}

TEST(ChatTranscriptTest, AChatInTheSameSecondGetsAFileOfItsOwnAndNeverWritesOverOne) {
  TranscriptRun run(true);
  run.d.t.WriteFile(kFileName, Bytes("kept"));
  run.keys().Pause(1000).Type("second\r").Pause(100).Key(27);
  EXPECT_EQ(run.RunChat(), 0);
  EXPECT_EQ(Text(run.d.t.ReadFile(kFileName)), "kept");
  EXPECT_NE(Text(run.d.t.ReadFile("transcripts/1998-03-05-120000-node3-2.txt")).find("The SysOp: second\n"),
            std::string::npos);
}

TEST(ChatTranscriptTest, AFolderThatCannotBeMadeGivesALogLineAndTheChatGoesOn) {
  TranscriptRun run(true);
  run.d.t.WriteFile("blocker", Bytes("a file where the folder's parent should be"));
  run.d.door.settings.transcriptDirectory = run.d.t.dir() + "/blocker/transcripts";
  run.keys().Pause(1000).Type("hi\r").Key(27);
  EXPECT_EQ(run.RunChat(), 0);
  EXPECT_NE(run.d.Log().find("No chat transcript: cannot create"), std::string::npos);
}

TEST(ChatTranscriptTest, TranscriptsOffWriteNothing) {
  TranscriptRun run(true);
  run.d.door.settings.transcripts = false;
  run.keys().Pause(1000).Type("hi\r").Key(27);
  EXPECT_EQ(run.RunChat(), 0);
  EXPECT_FALSE(std::filesystem::exists(run.d.t.dir() + "/transcripts"));
}

}  // namespace
}  // namespace vel::door::testing
