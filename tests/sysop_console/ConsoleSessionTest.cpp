#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/Screen.h"
#include "sysop_console/ConsoleSession.h"

namespace vel::sysop_console {
namespace {

using platform::Cell;
using platform::kScreenHeight;
using platform::kScreenWidth;
using ConsoleId = ConsoleSession::ConsoleId;

std::size_t IndexOf(int x, int y) { return static_cast<std::size_t>((y - 1) * kScreenWidth + (x - 1)); }

// What one console was sent, as it would show it.
struct SeenConsole {
  FrameReader reader;
  std::array<Cell, kScreenWidth * kScreenHeight> cells{};
  std::vector<HelloInfo> hellos;
  std::vector<CellRun> runs;  // the Cells frames of the last Take
  std::vector<StatusInfo> statuses;
  std::string types;      // every frame's type, in order
  std::size_t bytes = 0;  // all it took
};

// The console takes everything it is owed.
void Take(ConsoleSession& session, ConsoleId console, SeenConsole& seen) {
  seen.runs.clear();
  Backlog* backlog = session.backlog(console);
  ASSERT_NE(backlog, nullptr);
  // Taking may queue more (the whole screen once a console catches up).
  while (!backlog->empty() || session.behind(console)) {
    const std::span<const std::uint8_t> unsent = backlog->Unsent();
    ASSERT_TRUE(seen.reader.Feed(unsent));
    seen.bytes += unsent.size();
    session.Sent(console, unsent.size());
  }
  while (auto frame = seen.reader.Next()) {
    seen.types += static_cast<char>(frame->type);
    if (frame->type == FrameType::kStatus) {
      const auto status = DecodeStatus(frame->payload);
      ASSERT_TRUE(status);
      seen.statuses.push_back(*status);
    } else if (frame->type == FrameType::kHello) {
      const auto hello = DecodeHello(frame->payload);
      ASSERT_TRUE(hello);
      seen.hellos.push_back(*hello);
    } else if (frame->type == FrameType::kCells) {
      const auto run = DecodeCells(frame->payload);
      ASSERT_TRUE(run);
      for (std::size_t i = 0; i < run->cells.size(); ++i)
        seen.cells[IndexOf(run->column + static_cast<int>(i), run->row)] = run->cells[i];
      seen.runs.push_back(*run);
    }
  }
}

bool ShowsScreen(const SeenConsole& seen, const platform::Screen& screen) {
  for (int y = 1; y <= kScreenHeight; ++y)
    for (int x = 1; x <= kScreenWidth; ++x)
      if (!(seen.cells[IndexOf(x, y)] == screen.At(x, y))) return false;
  return true;
}

std::vector<std::uint8_t> Framed(FrameType type, std::span<const std::uint8_t> payload = {}) {
  std::vector<std::uint8_t> bytes;
  AppendFrame(bytes, type, payload);
  return bytes;
}

std::vector<std::uint8_t> Keys(std::string_view keys) {
  return Framed(FrameType::kKeys, std::span(reinterpret_cast<const std::uint8_t*>(keys.data()), keys.size()));
}

// The door's screen and its consoles' session, wired as the endpoint wires them.
class ConsoleSessionTest : public ::testing::Test, public platform::ScreenRenderer {
 protected:
  ConsoleSessionTest() { screen_.AddRenderer(*this); }
  ~ConsoleSessionTest() override { screen_.RemoveRenderer(*this); }

  void OnRowsChanged(int top, int bottom) override { session_.RowsChanged(top, bottom); }
  void OnCursorChanged() override { session_.CursorChanged(); }
  void Flush() override { session_.Flush(); }

  ConsoleId Attached() {
    const auto console = session_.Connect(now_ms_);
    EXPECT_TRUE(console);
    if (!console) return 0;
    session_.Receive(*console, Framed(FrameType::kAttach, EncodeVersion()));
    return *console;
  }

  platform::Screen screen_;
  ConsoleSession session_{screen_};
  std::int64_t now_ms_ = 0;
};

// A console that takes nothing is never waited for and never dropped: past
// the bound its backlog goes, the others go on, and once it takes what it
// was sent it has the whole screen as it now stands.
TEST_F(ConsoleSessionTest, ASlowConsoleIsKeptAndCatchesUpWithTheWholeScreen) {
  const ConsoleId slow = Attached();
  const ConsoleId reader = Attached();
  SeenConsole slow_seen, reader_seen;
  Take(session_, reader, reader_seen);
  bool fell_behind = false;
  for (int round = 0; round < 4000; ++round) {
    screen_.PutText(1, 1 + round % 25, std::string(80, static_cast<char>('A' + round % 26)),
                    static_cast<std::uint8_t>(round));
    screen_.Flush();
    Take(session_, reader, reader_seen);
    ASSERT_TRUE(ShowsScreen(reader_seen, screen_)) << "round " << round;
    EXPECT_LE(session_.backlog(slow)->size(), ConsoleSession::kMaxBacklogBytes);
    fell_behind = fell_behind || session_.behind(slow);
  }
  EXPECT_TRUE(fell_behind);
  EXPECT_EQ(session_.attached_count(), 2u);
  EXPECT_TRUE(session_.Finished().empty());

  Take(session_, slow, slow_seen);
  EXPECT_FALSE(session_.behind(slow));
  EXPECT_TRUE(ShowsScreen(slow_seen, screen_));
  EXPECT_LT(slow_seen.bytes, ConsoleSession::kMaxBacklogBytes + 8 * 1024);
  // And it follows the screen from there on, as the other does.
  screen_.PutText(10, 12, "after", 0x1E);
  screen_.Flush();
  Take(session_, slow, slow_seen);
  EXPECT_TRUE(ShowsScreen(slow_seen, screen_));
}

// While a program runs for a console, its relay carries and bounds what it
// is owed: the session never drops that backlog.
TEST_F(ConsoleSessionTest, TheBacklogOfTheConsoleAProgramRunsForIsNeverDropped) {
  const ConsoleId console = Attached();
  session_.SetRelaying(console);
  for (int round = 0; round < 4000; ++round) {
    screen_.PutText(1, 1 + round % 25, std::string(80, static_cast<char>('A' + round % 26)),
                    static_cast<std::uint8_t>(round));
    screen_.Flush();
  }
  EXPECT_GT(session_.backlog(console)->size(), ConsoleSession::kMaxBacklogBytes);
  EXPECT_FALSE(session_.behind(console));
}

// The keyboard passes as the typist goes, within the same pass: keys another
// console sends right after are its, and only keys from whoever types count.
TEST_F(ConsoleSessionTest, TheKeyboardPassesAtOnceWhenTheTypistGoes) {
  enum class Leaves { kDetach, kLost };
  enum class Newcomer {
    kNone,           // the keys come from a console attached before
    kAfterLeaving,   // from one that connects after the typist went, and attaches and types in one read
    kAcceptedFirst,  // as the endpoint's pass has it: accepted first, its bytes read after the typist's
  };
  struct Case {
    const char* name;
    Leaves leaves;
    Newcomer newcomer;
  };
  const Case cases[] = {
      {"the typist detaches, a watcher types", Leaves::kDetach, Newcomer::kNone},
      {"the typist's connection is lost, a watcher types", Leaves::kLost, Newcomer::kNone},
      {"the typist detaches, a new console attaches and types in one read", Leaves::kDetach,
       Newcomer::kAfterLeaving},
      {"the typist's connection is lost, a new console attaches and types", Leaves::kLost,
       Newcomer::kAfterLeaving},
      {"a console accepted in the pass the typist detaches attaches and types", Leaves::kDetach,
       Newcomer::kAcceptedFirst},
      {"a console accepted in the pass the typist is lost attaches and types", Leaves::kLost,
       Newcomer::kAcceptedFirst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Screen screen;
    ConsoleSession session(screen);
    const ConsoleId typist = *session.Connect(0);
    session.Receive(typist, Framed(FrameType::kAttach, EncodeVersion()));
    const ConsoleId watcher = *session.Connect(0);
    session.Receive(watcher, Framed(FrameType::kAttach, EncodeVersion()));
    session.Receive(watcher, Keys("w"));  // not the typist's: not taken
    EXPECT_FALSE(session.HasKeys());

    ConsoleId next = watcher;
    if (c.newcomer != Newcomer::kNone) session.Lost(watcher);
    if (c.newcomer == Newcomer::kAcceptedFirst) next = *session.Connect(0);
    if (c.leaves == Leaves::kDetach) {
      session.Receive(typist, Framed(FrameType::kDetach));
    } else {
      session.Lost(typist);
    }
    if (c.newcomer != Newcomer::kNone) {
      if (c.newcomer == Newcomer::kAfterLeaving) next = *session.Connect(0);
      std::vector<std::uint8_t> bytes = Framed(FrameType::kAttach, EncodeVersion());
      const std::vector<std::uint8_t> keys = Keys("x");
      bytes.insert(bytes.end(), keys.begin(), keys.end());
      session.Receive(next, bytes);
    } else {
      session.Receive(watcher, Keys("x"));
    }
    const auto key = session.TakeKeyEvent();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->code, 'x');
    EXPECT_EQ(key->source.console, next);
    EXPECT_FALSE(session.HasKeys());

    SeenConsole seen;
    Take(session, next, seen);
    ASSERT_FALSE(seen.hellos.empty());
    EXPECT_TRUE(seen.hellos.back().has_keyboard);
  }
}

// A console that attaches is sent the whole screen and the cursor; from then
// on only the cells that changed, from the rows the screen reported.
TEST_F(ConsoleSessionTest, AttachingGivesTheWholeScreenAndThenOnlyWhatChanged) {
  screen_.PutText(1, 1, "top line", 0x1F);
  screen_.PutText(70, 25, "bottom", 0x4E);
  screen_.Flush();
  const ConsoleId first = Attached();
  SeenConsole seen;
  Take(session_, first, seen);
  EXPECT_TRUE(ShowsScreen(seen, screen_));
  std::array<bool, kScreenHeight + 1> rows_sent{};
  for (const CellRun& run : seen.runs) rows_sent[static_cast<std::size_t>(run.row)] = true;
  for (int y = 1; y <= kScreenHeight; ++y) EXPECT_TRUE(rows_sent[static_cast<std::size_t>(y)]) << "row " << y;
  ASSERT_FALSE(seen.hellos.empty());
  EXPECT_TRUE(seen.hellos.back().has_keyboard) << "the first console types";

  screen_.PutText(10, 5, "hello", 0x07);
  screen_.Flush();
  Take(session_, first, seen);
  EXPECT_TRUE(ShowsScreen(seen, screen_));
  ASSERT_EQ(seen.runs.size(), 1u);
  EXPECT_EQ(seen.runs[0].row, 5);
  EXPECT_EQ(seen.runs[0].column, 10);
  EXPECT_EQ(seen.runs[0].cells.size(), 5u);

  // A second console gets the whole screen too; the first only the change.
  screen_.PutText(1, 20, "x", 0x07);
  const ConsoleId second = Attached();
  SeenConsole second_seen;
  Take(session_, second, second_seen);
  EXPECT_TRUE(ShowsScreen(second_seen, screen_));
  ASSERT_FALSE(second_seen.hellos.empty());
  EXPECT_FALSE(second_seen.hellos.back().has_keyboard);
  Take(session_, first, seen);
  EXPECT_TRUE(ShowsScreen(seen, screen_));
  ASSERT_EQ(seen.runs.size(), 1u);
  EXPECT_EQ(seen.runs[0].row, 20);
}

// A console that watches is told who calls and what the door does, as it
// changes, and nothing of the screen, its tones or its bell; it never types,
// and it is not closed for saying nothing more.
TEST_F(ConsoleSessionTest, AWatchingConsoleIsToldTheStatusAndNeverTheScreen) {
  session_.SetStatus(2, "J\x84rg", false);
  const ConsoleId watcher = *session_.Connect(now_ms_);
  session_.Receive(watcher, Framed(FrameType::kWatch, EncodeVersion()));
  SeenConsole seen;
  Take(session_, watcher, seen);
  EXPECT_EQ(seen.types, "HD");
  ASSERT_EQ(seen.hellos.size(), 1u);
  EXPECT_EQ(seen.hellos[0].node, 2);
  EXPECT_EQ(seen.hellos[0].caller_name, "J\x84rg");
  EXPECT_EQ(seen.statuses, std::vector<StatusInfo>{StatusInfo{}});

  const ConsoleId attached = Attached();
  SeenConsole attached_seen;
  Take(session_, attached, attached_seen);
  EXPECT_TRUE(attached_seen.hellos.back().has_keyboard) << "the watcher does not type";
  screen_.PutText(1, 1, "changed", 0x1F);
  screen_.Flush();
  session_.Tone(880);
  session_.Bell();
  seen.types.clear();
  Take(session_, watcher, seen);
  EXPECT_EQ(seen.types, "");

  const StatusInfo paging{platform::DoorActivity::kPaging, 30, "help"};
  session_.SetActivity(paging);
  session_.SetActivity(paging);  // no change, nothing sent
  session_.SetStatus(2, "J\x84rg", true);
  session_.SetActivity(StatusInfo{platform::DoorActivity::kPaging, 29, "help"});
  Take(session_, watcher, seen);
  EXPECT_EQ(seen.types, "DHD");
  EXPECT_TRUE(seen.hellos.back().page_waiting);
  EXPECT_EQ(seen.statuses.back().seconds_left, 29);
  Take(session_, attached, attached_seen);
  EXPECT_EQ(attached_seen.types.find('D'), std::string::npos) << "an attached console is sent no Status";

  session_.CloseUnanswered(now_ms_ + 10 * ConsoleSession::kAnswerWithinMs);
  EXPECT_TRUE(session_.Finished().empty());
  EXPECT_EQ(session_.deadline_ms(), std::nullopt);
}

// A watch of another protocol version is closed, as an Attach of one is.
TEST_F(ConsoleSessionTest, AWatchOfAnotherVersionIsClosed) {
  const ConsoleId watcher = *session_.Connect(now_ms_);
  const std::vector<std::uint8_t> other_version = {static_cast<std::uint8_t>(kConsoleProtocolVersion - 1), 0};
  session_.Receive(watcher, Framed(FrameType::kWatch, other_version));
  SeenConsole seen;
  Take(session_, watcher, seen);
  EXPECT_EQ(seen.types, "H");
  EXPECT_EQ(session_.Finished(), std::vector<ConsoleId>{watcher});
}

}  // namespace
}  // namespace vel::sysop_console
