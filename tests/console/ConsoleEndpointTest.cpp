#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>

#include "console/ConsoleViewer.h"
#include "platform/PosixProcessRunner.h"
#include "platform/PseudoTerminalChild.h"
#include "platform/VirtualClock.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "platform/testing/SettableTermination.h"
#include "platform/testing/TempDirectory.h"
#include "platform/testing/TestHost.h"
#include "sysop_console/ConsoleClient.h"
#include "sysop_console/ConsoleEndpoint.h"
#include "sysop_console/ShellRelay.h"
#include "tests/support/WaitUntil.h"

namespace vel::platform::console_test {
namespace {

using namespace ::vel::sysop_console;
using namespace ::vel::platform::console_socket;

using testing::SettableTermination;
using testing::TempDirectory;

// Puts character and colour of each cell side by side, so two screens are equal only if both
// agree. The cursor isn't part of it and has to be compared separately.
std::vector<std::string> Rows(const Screen& screen) {
  std::vector<std::string> rows;
  for (int y = 1; y <= kScreenHeight; ++y) {
    std::string row;
    for (int x = 1; x <= kScreenWidth; ++x) {
      const Cell c = screen.At(x, y);
      row += static_cast<char>(c.ch);
      row += static_cast<char>(c.attr);
    }
    rows.push_back(row);
  }
  return rows;
}

// The door's clock as a test moves it on while a program runs for a console
// in the door's thread.
class SteppedClock final : public Clock {
 public:
  std::int64_t MonotonicMs() const override { return monotonic_ms_; }
  LocalTime Now() const override { return {}; }
  void SleepMs(std::int64_t ms) override { Advance(ms); }
  void Advance(std::int64_t ms) { monotonic_ms_ += ms; }

 private:
  std::atomic<std::int64_t> monotonic_ms_{0};
};

// The console program's own terminal as the door's shell is passed through
// it: keys come from a pipe the test writes, output is kept.
class RecordingPassThrough final : public PassThroughTerminal {
 public:
  RecordingPassThrough() { EXPECT_EQ(pipe(keys_), 0); }
  ~RecordingPassThrough() override {
    close(keys_[0]);
    close(keys_[1]);
  }
  void Type(std::string_view keys) {
    EXPECT_EQ(write(keys_[1], keys.data(), keys.size()), ssize_t(keys.size()));
  }

  void ReleaseRaw() override { events += "[raw]"; }
  void Reclaim() override { events += "[reclaim]"; }
  void Announce(std::string_view text) override { events += "[" + std::string(text) + "]"; }
  void WriteRaw(std::string_view bytes) override { events += bytes; }
  int input_fd() const override { return keys_[0]; }
  // 30 rows by 100 columns, unlike the door's 25 by 80, so a program that prints its size shows
  // whose terminal it got.
  TerminalSize size() const override { return {30, 100}; }
  std::string term() const override { return "xterm-test"; }

  // Calls and program output share one string in the order they came, the calls in brackets, so a
  // test can check what happened before what.
  std::string events;

 private:
  int keys_[2] = {-1, -1};
};

// A door's screen and endpoint, and a console's host that draws what arrives.
class ConsoleEndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(PrepareSocketDirectory(dir_.path() + "/run").refusal, "");
    endpoint_ = ConsoleEndpoint::Open(path_, door_screen_, clock_, vel::platform::kNoTermination).endpoint;
    ASSERT_NE(endpoint_, nullptr);
    endpoint_->SetStatus(2, "Jane Doe", true);
  }

  std::unique_ptr<ConsoleClient> Attach() {
    auto client = ConsoleClient::Connect(path_, vel::platform::kNoTermination);
    if (!client) return nullptr;
    endpoint_->Poll();
    client->Send(FrameType::kAttach, EncodeVersion());
    endpoint_->Poll();
    return client;
  }

  // Lets the viewer take what was sent until its screen matches the door's.
  bool Settle(::vel::console::ConsoleViewer& viewer, testing::TestHost& console) {
    return testing::WaitUntil(
        [&] {
          endpoint_->Poll();
          viewer.Pump();
          return Rows(console.screen()) == Rows(door_screen_);
        },
        testing::kEffectWaitMs, 1);
  }

  // Lets the door take in what its consoles sent until `done` holds.
  template <typename Done>
  bool PollUntil(Done done) {
    return testing::WaitUntil(
        [&] {
          endpoint_->Poll();
          return done();
        },
        testing::kEffectWaitMs, 1);
  }
  bool PollUntilKey() {
    return PollUntil([&] { return endpoint_->KeyPressed(); });
  }

  // Whether a Hello that gives this console the keyboard has come (frames
  // before it are passed over).
  static bool GivenTheKeyboard(ConsoleClient& console) {
    console.Poll();
    while (auto frame = console.Next()) {
      if (frame->type != FrameType::kHello) continue;
      const auto hello = DecodeHello(frame->payload);
      if (hello && hello->has_keyboard) return true;
    }
    return false;
  }

  // The next key the door takes from its consoles, once one has come.
  std::optional<KeyEvent> NextKey() {
    std::optional<KeyEvent> key;
    PollUntil([&] { return (key = endpoint_->TakeKeyEvent()).has_value(); });
    return key;
  }

  // ALT-J pressed at a console: where the door sees it typed.
  KeySource AltJFrom(ConsoleClient& console) {
    console.Send(FrameType::kKeys, std::vector<std::uint8_t>{0, scan::AltLetter('J')});
    const auto key = NextKey();
    EXPECT_TRUE(key && key->extended && key->code == scan::AltLetter('J'));
    return key ? key->source : KeySource{};
  }

  // A console that has told the door its terminal, the door's screen passed
  // through it while a program runs there, and where its ALT-J was typed.
  struct ShellConsole {
    testing::TestHost host;
    RecordingPassThrough terminal;
    std::unique_ptr<ConsoleClient> client;
    std::unique_ptr<::vel::console::ConsoleViewer> viewer;
    KeySource typed_at;
  };
  std::unique_ptr<ShellConsole> AltJFromAConsoleWithATerminal() {
    auto console = std::make_unique<ShellConsole>();
    console->client = Attach();
    if (!console->client) return nullptr;
    console->viewer = std::make_unique<::vel::console::ConsoleViewer>(console->host.host(), *console->client,
                                                                      &console->terminal);
    console->viewer->TellTerminal();
    console->typed_at = AltJFrom(*console->client);
    return console;
  }

  // velmora-console's command line against this door, which serves it meanwhile.
  int RunConsoleWithoutATerminal(const std::vector<std::string>& args, std::string& message) {
    testing::TestHost t;
    t.env().Set("VELMORA_CONSOLE_DIR", dir_.path() + "/run");
    std::atomic<bool> done{false};
    // RunConsole waits for the door's answer and would block the only thread that could give it,
    // so a second one polls. Until door.get() returns, the endpoint belongs to that thread; done
    // has to be set first or get() would wait forever.
    auto door = std::async(std::launch::async, [&] {
      while (!done) {
        endpoint_->Poll();
        usleep(1000);
      }
    });
    const int code = ::vel::console::RunConsole(t.host(), nullptr, args, message);
    done = true;
    door.get();
    return code;
  }

  TempDirectory dir_;
  std::string path_ = dir_.path() + "/run/node2.sock";
  SteppedClock clock_;
  Screen door_screen_;
  std::unique_ptr<ConsoleEndpoint> endpoint_;
};

TEST_F(ConsoleEndpointTest, SocketIsPrivateAndGoesWithTheDoor) {
  struct stat st {};
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((dir_.path() + "/run").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  endpoint_.reset();
  EXPECT_NE(lstat(path_.c_str(), &st), 0);
}

TEST_F(ConsoleEndpointTest, AttachedConsoleShowsTheDoorsScreenAndFollowsIt) {
  // Drawn and flushed before anyone is attached, so it can reach the console only with the full
  // screen sent on attaching.
  door_screen_.PutText(1, 1, "Before the console came", 0x1F);
  door_screen_.Flush();

  testing::TestHost console;
  auto client = Attach();
  ASSERT_NE(client, nullptr);
  ::vel::console::ConsoleViewer viewer(console.host(), *client, nullptr);
  ASSERT_TRUE(Settle(viewer, console));
  EXPECT_EQ(viewer.status().caller_name, "Jane Doe");
  EXPECT_TRUE(viewer.status().page_waiting);
  EXPECT_TRUE(viewer.has_keyboard());

  door_screen_.GotoXY(10, 5);
  door_screen_.SetTextAttr(0x4E);
  // Codes 1, 0xB3 and 0xDB are outside printable ASCII and have to arrive as cells unchanged.
  door_screen_.Write("typed \x01\xB3\xDB");
  door_screen_.PutText(70, 25, "Tl: 00042", 0x1F);
  door_screen_.Flush();
  ASSERT_TRUE(Settle(viewer, console));
  // PutText in row 25 came last but doesn't move the cursor, so it is still in row 5, behind the
  // text that Write put there.
  EXPECT_EQ(console.screen().cursor_x(), door_screen_.cursor_x());
  EXPECT_EQ(console.screen().cursor_y(), 5);
}

TEST_F(ConsoleEndpointTest, OnlyTheTypingConsolesKeysReachTheDoorUntilAnotherTakesOver) {
  auto first = Attach();
  auto second = Attach();
  ASSERT_TRUE(first && second);
  const std::vector<std::uint8_t> a{'a'}, b{'b'}, f1{0, 59};
  second->Send(FrameType::kKeys, b);
  first->Send(FrameType::kKeys, a);
  ASSERT_TRUE(PollUntilKey());
  EXPECT_EQ(endpoint_->ReadKey(), 'a');
  EXPECT_FALSE(endpoint_->KeyPressed());

  second->Send(FrameType::kTakeKeyboard);
  ASSERT_TRUE(PollUntil([&] { return GivenTheKeyboard(*second); }));
  second->Send(FrameType::kKeys, f1);
  first->Send(FrameType::kKeys, a);
  ASSERT_TRUE(PollUntilKey());
  EXPECT_EQ(endpoint_->ReadKey(), 0);
  EXPECT_EQ(endpoint_->ReadKey(), 59);
  EXPECT_FALSE(endpoint_->KeyPressed());

  // The typist detaches: the keyboard goes back to the one still attached.
  second->Send(FrameType::kDetach);
  ASSERT_TRUE(PollUntil([&] { return endpoint_->attached_count() == 1u; }));
  first->Send(FrameType::kKeys, a);
  ASSERT_TRUE(PollUntilKey());
  EXPECT_EQ(endpoint_->ReadKey(), 'a');
}

// The viewer sends an extended key whole, as the BIOS gives it; after the
// console's prefix it is dropped whole, its scan code never typed as a character.
TEST_F(ConsoleEndpointTest, AnExtendedKeyAtTheConsoleReachesTheDoorWholeOrNotAtAll) {
  testing::TestHost console;
  auto door = Attach();
  ASSERT_TRUE(door);
  ::vel::console::ConsoleViewer viewer(console.host(), *door, nullptr);
  ASSERT_TRUE(Settle(viewer, console));
  console.keyboard().Extended(platform::scan::kF1).Type("\x1d").Alt('D').Type("x");
  ASSERT_TRUE(viewer.Pump());
  std::vector<std::uint8_t> got;
  ASSERT_TRUE(PollUntil([&] {
    while (endpoint_->KeyPressed()) got.push_back(endpoint_->ReadKey());
    return got.size() >= 3;
  }));
  EXPECT_EQ(got, (std::vector<std::uint8_t>{0, platform::scan::kF1, 'x'}));
}

// A console may attach as it connects, before it has read the door's Hello:
// the door takes the Attach in the pass that accepts the connection, so the
// keys sent next reach the door's next pass (a page may last a second or two).
TEST_F(ConsoleEndpointTest, AConsoleThatAttachesAsItConnectsTypesFromTheNextPass) {
  EXPECT_FALSE(endpoint_->HasScrollLock()) << "nobody attached: no Scroll Lock to watch";
  auto console = ConsoleClient::Connect(path_, vel::platform::kNoTermination);
  ASSERT_NE(console, nullptr);
  ASSERT_TRUE(console->Send(FrameType::kAttach, EncodeVersion()));
  endpoint_->Poll();
  EXPECT_EQ(endpoint_->attached_count(), 1u);
  EXPECT_TRUE(endpoint_->HasScrollLock());
  ASSERT_TRUE(console->Send(FrameType::kKeys, std::vector<std::uint8_t>{'C'}));
  endpoint_->Poll();
  const auto key = endpoint_->TakeKeyEvent();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->code, 'C');
}

// After a wait the door reads only the consoles the wait found ready, and
// asking for a key looks at no socket: a key costs the wait's one look.
TEST_F(ConsoleEndpointTest, OnlyAConsoleTheWaitFoundReadyIsRead) {
  auto console = Attach();
  ASSERT_NE(console, nullptr);
  ASSERT_EQ(endpoint_->attached_count(), 1u);
  const std::vector<int> handles = endpoint_->WaitHandles();
  ASSERT_EQ(handles.size(), 2u) << "the listener and the console";
  const int listener = handles[0], typist = handles[1];
  ASSERT_TRUE(console->Send(FrameType::kKeys, std::vector<std::uint8_t>{'k'}));
  const std::vector<Watched> watched{{typist, true, false}};
  ASSERT_TRUE(WaitOn(watched, 10'000).front().in);

  EXPECT_FALSE(endpoint_->KeyPressed()) << "asking for a key read the socket";
  endpoint_->TakeReady(std::vector<int>{listener});
  EXPECT_FALSE(endpoint_->KeyPressed()) << "a console the wait did not find ready was read";
  EXPECT_EQ(endpoint_->WaitHandles(), handles) << "a listener with nothing waiting took a connection";
  endpoint_->TakeReady(std::vector<int>{typist});
  ASSERT_TRUE(endpoint_->KeyPressed());
  EXPECT_EQ(endpoint_->ReadKey(), 'k');
}

// The typist detaches and, in the same pass, a console whose connection is
// older attaches and types: the keyboard it gave up is the newcomer's, and
// so are its keys, whatever order the connections are looked at in.
TEST_F(ConsoleEndpointTest, KeysOfAConsoleThatAttachesInThePassTheTypistLeavesReachTheDoor) {
  auto older = ConsoleClient::Connect(path_, vel::platform::kNoTermination);
  ASSERT_TRUE(older);
  endpoint_->Poll();
  auto typist = Attach();
  ASSERT_TRUE(typist);
  ASSERT_EQ(endpoint_->attached_count(), 1u);
  const std::vector<int> handles = endpoint_->WaitHandles();
  ASSERT_EQ(handles.size(), 3u) << "the listener, the older connection and the typist";

  ASSERT_TRUE(typist->Send(FrameType::kDetach));
  ASSERT_TRUE(older->Send(FrameType::kAttach, EncodeVersion()));
  ASSERT_TRUE(older->Send(FrameType::kKeys, std::vector<std::uint8_t>{'x'}));
  const std::vector<Watched> watched{{handles[1], true, false}, {handles[2], true, false}};
  ASSERT_TRUE(testing::WaitUntil([&] {
    const auto ready = WaitOn(watched, 0);
    return ready[0].in && ready[1].in;
  }));
  endpoint_->TakeReady(std::vector<int>{handles[1], handles[2]});
  EXPECT_EQ(endpoint_->attached_count(), 1u);
  const auto key = endpoint_->TakeKeyEvent();
  ASSERT_TRUE(key) << "the newcomer's key was dropped";
  EXPECT_EQ(key->code, 'x');
  EXPECT_TRUE(GivenTheKeyboard(*older));
}

// A console that only watches says so when typed at: the door drops its keys.
TEST_F(ConsoleEndpointTest, KeysAtAWatchingConsoleRingItsBellUntilItTakesTheKeyboard) {
  testing::TestHost typing, watching;
  auto first = Attach();
  auto second = Attach();
  ASSERT_TRUE(first && second);
  ::vel::console::ConsoleViewer typist(typing.host(), *first, nullptr);
  ::vel::console::ConsoleViewer watcher(watching.host(), *second, nullptr);
  ASSERT_TRUE(Settle(typist, typing));
  ASSERT_TRUE(Settle(watcher, watching));
  ASSERT_FALSE(watcher.has_keyboard());

  watching.keyboard().Type("x");
  typing.keyboard().Type("a");
  watcher.Pump();
  typist.Pump();
  EXPECT_EQ(watching.console().bells(), 1);
  EXPECT_EQ(typing.console().bells(), 0);

  // Keys right behind Ctrl-] t go to the door before it has answered: no bell.
  watching.keyboard().Type("\x1dty");
  watcher.Pump();
  EXPECT_EQ(watching.console().bells(), 1);
  ASSERT_TRUE(PollUntilKey());
  EXPECT_EQ(endpoint_->ReadKey(), 'a');
  ASSERT_TRUE(PollUntilKey());
  EXPECT_EQ(endpoint_->ReadKey(), 'y');
  EXPECT_FALSE(endpoint_->KeyPressed());

  // The console that typed now only watches.
  ASSERT_TRUE(Settle(typist, typing));
  ASSERT_TRUE(Settle(watcher, watching));
  EXPECT_TRUE(watcher.has_keyboard());
  typing.keyboard().Type("b");
  typist.Pump();
  EXPECT_EQ(typing.console().bells(), 1);
}

TEST_F(ConsoleEndpointTest, WithoutATerminalTheConsoleSaysSoAndDoesNotAttach) {
  std::string message;
  const int code = RunConsoleWithoutATerminal({"2"}, message);
  EXPECT_EQ(code, 1);
  EXPECT_NE(message.find("needs a terminal"), std::string::npos) << message;
  EXPECT_EQ(endpoint_->attached_count(), 0u);
}

TEST_F(ConsoleEndpointTest, AListingShowsTheCallersNameAsUtf8) {
  // The door keeps names in code page 437, where 0x81 is ü; the listing has to turn it into UTF-8.
  endpoint_->SetStatus(2, "J\x81rgen M\x81ller", true);
  std::string message;
  const int code = RunConsoleWithoutATerminal({"--list"}, message);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(message, "Node 2: Jürgen Müller, paging the SysOp\n");
}

// The endpoint follows the door's screen only while a console takes its
// changes: with nobody attached the door's output tells it nothing, and the
// next console to attach is sent the screen as it is then.
TEST_F(ConsoleEndpointTest, ReattachingMidSessionGetsTheWholeScreen) {
  EXPECT_FALSE(door_screen_.has_renderer()) << "nobody attached, yet the screen tells of every change";
  auto first = Attach();
  ASSERT_TRUE(first);
  EXPECT_TRUE(door_screen_.has_renderer());
  door_screen_.PutText(1, 3, "chat text so far", 0x0E);
  door_screen_.Flush();
  first->Send(FrameType::kDetach);
  ASSERT_TRUE(PollUntil([&] { return endpoint_->attached_count() == 0u; }));
  EXPECT_FALSE(door_screen_.has_renderer()) << "the last console went, the screen still tells of changes";
  door_screen_.PutText(1, 4, "more while nobody watched", 0x0B);
  door_screen_.GotoXY(20, 10);
  door_screen_.Flush();

  testing::TestHost console;
  auto again = Attach();
  ASSERT_TRUE(again);
  ::vel::console::ConsoleViewer viewer(console.host(), *again, nullptr);
  EXPECT_TRUE(Settle(viewer, console));
  EXPECT_EQ(console.screen().cursor_x(), 20);
  EXPECT_EQ(console.screen().cursor_y(), 10);
}

// A console alone that stops reading falls behind, and then nobody takes the
// screen's changes; once it reads again it is sent the screen as it is.
TEST_F(ConsoleEndpointTest, ALoneConsoleThatFellBehindCatchesUpWithTheScreenAsItIs) {
  auto sleeper = Attach();
  ASSERT_TRUE(sleeper);
  for (int round = 0; round < 4000; ++round) {
    door_screen_.PutText(1, 1 + round % 25, std::string(80, static_cast<char>('A' + round % 26)),
                         static_cast<std::uint8_t>(round));
    door_screen_.Flush();
    endpoint_->Poll();
  }
  door_screen_.PutText(1, 12, "written while it was behind", 0x1F);
  door_screen_.Flush();
  testing::TestHost console;
  ::vel::console::ConsoleViewer viewer(console.host(), *sleeper, nullptr);
  EXPECT_TRUE(Settle(viewer, console));
  EXPECT_EQ(endpoint_->attached_count(), 1u);
}

// The door never waits for a console that does not read: it stays attached,
// the others go on, and once it reads it shows the door's screen.
TEST_F(ConsoleEndpointTest, AConsoleThatNeverReadsIsKeptAndCatchesUpWhileTheOthersGoOn) {
  auto sleeper = Attach();
  testing::TestHost console;
  auto reader = Attach();
  ASSERT_TRUE(sleeper && reader);
  ::vel::console::ConsoleViewer viewer(console.host(), *reader, nullptr);
  for (int round = 0; round < 4000; ++round) {
    door_screen_.PutText(1, 1 + round % 25, std::string(80, static_cast<char>('A' + round % 26)),
                         static_cast<std::uint8_t>(round));
    door_screen_.Flush();
    viewer.Pump();
  }
  EXPECT_EQ(endpoint_->attached_count(), 2u);
  EXPECT_TRUE(Settle(viewer, console));

  testing::TestHost late;
  ::vel::console::ConsoleViewer late_viewer(late.host(), *sleeper, nullptr);
  EXPECT_TRUE(Settle(late_viewer, late));
  EXPECT_EQ(endpoint_->attached_count(), 2u);
}

TEST_F(ConsoleEndpointTest, AGarbledMessageClosesThatConsoleOnly) {
  auto good = Attach();
  auto bad = Attach();
  ASSERT_TRUE(good && bad);
  const int raw = bad->WaitHandle();
  const char junk[] = "\xEE\x01\x00z";
  ASSERT_EQ(send(raw, junk, 4, MSG_NOSIGNAL), 4);
  EXPECT_TRUE(PollUntil([&] { return endpoint_->attached_count() == 1u; }));
  EXPECT_FALSE(bad->WaitFrame(200) && bad->Poll());
  const std::vector<std::uint8_t> k{'k'};
  good->Send(FrameType::kKeys, k);
  ASSERT_TRUE(PollUntilKey());
  EXPECT_EQ(endpoint_->ReadKey(), 'k');
}

TEST_F(ConsoleEndpointTest, ASecondDoorOnTheSameNodeLeavesTheLiveSocketAlone) {
  Screen second_screen;
  auto second = ConsoleEndpoint::Open(path_, second_screen, clock_, vel::platform::kNoTermination).endpoint;
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->listening());
  clock_.Advance(ConsoleEndpoint::kRetryListenMs);
  second->Poll();
  EXPECT_FALSE(second->listening()) << "the first door still runs";
  EXPECT_NE(ConsoleClient::Connect(path_, vel::platform::kNoTermination), nullptr);
}

TEST(ConsoleSocket, ASocketLeftByAKilledDoorIsReplaced) {
  TempDirectory dir;
  const std::string path = dir.path() + "/node1.sock";
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(stale);  // the file stays, nobody listens

  Screen screen;
  VirtualClock clock;
  auto endpoint = ConsoleEndpoint::Open(path, screen, clock, vel::platform::kNoTermination).endpoint;
  ASSERT_NE(endpoint, nullptr);
  EXPECT_TRUE(endpoint->listening());
  auto client = ConsoleClient::Connect(path, vel::platform::kNoTermination);
  ASSERT_NE(client, nullptr);
  endpoint->Poll();
  const auto hello = client->WaitFrame(1000);
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->type, FrameType::kHello);
}

TEST(ConsoleSocket, AFileThatIsNotASocketIsNeverRemoved) {
  TempDirectory dir;
  const std::string path = dir.path() + "/node1.sock";
  FILE* f = fopen(path.c_str(), "w");
  fputs("keep me", f);
  fclose(f);
  Screen screen;
  VirtualClock clock;
  const auto opening = ConsoleEndpoint::Open(path, screen, clock, vel::platform::kNoTermination);
  EXPECT_EQ(opening.endpoint, nullptr);
  EXPECT_EQ(opening.problem, path + " is not a socket (left alone)");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(ConsoleSocket, AConsoleOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDirectory dir;
  // The other user must be able to reach the socket to be refused by the door.
  chmod(dir.path().c_str(), 0755);
  const std::string path = dir.path() + "/node1.sock";
  Screen screen;
  VirtualClock clock;
  auto endpoint = ConsoleEndpoint::Open(path, screen, clock, vel::platform::kNoTermination).endpoint;
  ASSERT_NE(endpoint, nullptr);
  chmod(path.c_str(), 0666);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    auto client = ConsoleClient::Connect(path, vel::platform::kNoTermination);
    if (!client) _exit(4);
    int verdict = 2;  // neither within the time
    testing::WaitUntil([&] {
      if (!client->Poll()) {
        verdict = 0;  // closed without a word: refused
      } else if (client->Next()) {
        verdict = 1;  // the door spoke to a stranger
      }
      return verdict != 2;
    });
    _exit(verdict);
  }
  int status = 0;
  ASSERT_TRUE(testing::WaitUntil(
      [&] {
        endpoint->Poll();
        return waitpid(child, &status, WNOHANG) == child;
      },
      2 * testing::kEffectWaitMs));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(endpoint->attached_count(), 0u);
}

TEST(ConsoleDirectoryChoice, VariableThenRuntimeDirectoryThenBesideTheConfiguration) {
  MapEnvironment env;
  // With nothing set and no configuration path the result is relative to the current directory.
  EXPECT_EQ(ConsoleDirectory(env, ""), "run");
  // Backslashes become slashes and the one at the end isn't doubled.
  EXPECT_EQ(ConsoleDirectory(env, "C:\\VEL\\"), "C:/VEL/run");
  env.Set("XDG_RUNTIME_DIR", "/run/user/1000");
  // The runtime directory is shared with other programs, so a velmora directory is added; the
  // variable below is taken as it stands, and wins over both.
  EXPECT_EQ(ConsoleDirectory(env, "/bbs/"), "/run/user/1000/velmora");
  env.Set("VELMORA_CONSOLE_DIR", "/srv/bbs/consoles");
  EXPECT_EQ(ConsoleDirectory(env, "/bbs/"), "/srv/bbs/consoles");
  EXPECT_EQ(ConsoleSocketPath("/srv/bbs/consoles", 7), "/srv/bbs/consoles/node7.sock");
}

TEST(ConsoleCommandLine, FindingNoDoorItSaysWhereItLookedAndHowThatIsChosen) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string looked_at;  // under the current directory
  };
  const std::vector<Case> cases = {
      {"a listing", {"--list"}, 0, "/run\n"},
      {"a node", {"3"}, 1, "/run/node3.sock)"},
  };
  // No door at all is a normal answer for a listing, code 0, but an error for a node asked for by
  // number, code 1. Either way the message gives the full path, though the directory itself is the
  // relative run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestHost t;
    std::string message;
    EXPECT_EQ(::vel::console::RunConsole(t.host(), nullptr, c.args, message), c.code);
    EXPECT_NE(message.find(t.dir() + c.looked_at), std::string::npos) << message;
    EXPECT_NE(message.find("VELMORA_CONSOLE_DIR"), std::string::npos) << message;
  }
}

namespace shell {

// The door's side of ALT-J: the program runs while the door waits, as it
// does for one on the SysOp's own terminal.
std::future<ProcessResult> RunInDoor(ConsoleEndpoint& endpoint, KeySource typed_at, const std::string& script,
                                     const Termination& termination) {
  ChildProgram program;
  program.argv = {"sh", "-c", script};
  program.announcement = "Type EXIT\x11\xC4\xD9 To Return";
  return std::async(std::launch::async, [&endpoint, typed_at, program, &termination] {
    return endpoint.RunProgramOn(typed_at.console, program, termination);
  });
}

// What the SysOp does once the program has reached a point (it makes the
// file): the console is busy passing the program through meanwhile.
std::future<void> Once(const std::string& file, std::function<void()> action) {
  return std::async(std::launch::async, [file, action = std::move(action)] {
    testing::WaitUntil([&] { return access(file.c_str(), F_OK) == 0; });
    action();
  });
}

// Pumps the viewer (which passes the program through while it runs) until
// the door has its result.
ProcessResult PumpUntilDone(::vel::console::ConsoleViewer& viewer, std::future<ProcessResult>& door,
                            SettableTermination& termination) {
  for (int i = 0; i < 5000; ++i) {
    viewer.Pump();
    if (door.wait_for(std::chrono::milliseconds(2)) == std::future_status::ready) {
      // The result can be ready before the viewer has read the last output and the end of the
      // program, so it is pumped once more.
      viewer.Pump();
      return door.get();
    }
  }
  ADD_FAILURE() << "the program never ended";
  // Without this the program would run on and get() below would never return.
  termination.Request();
  return door.get();
}

}  // namespace shell

TEST_F(ConsoleEndpointTest, TheShellRunsOnTheTypingConsolesTerminalAndOnNoOther) {
  door_screen_.PutText(1, 1, "the chat", 0x1F);
  door_screen_.Flush();
  testing::TestHost console;
  RecordingPassThrough terminal;
  auto typist = Attach();
  auto watcher = Attach();
  ASSERT_TRUE(typist && watcher);
  const KeySource typed_at = AltJFrom(*typist);
  EXPECT_FALSE(endpoint_->CanRunProgramOn(typed_at.console))
      << "not before the console told what its terminal is";
  ::vel::console::ConsoleViewer viewer(console.host(), *typist, &terminal);
  ASSERT_TRUE(Settle(viewer, console));
  ASSERT_TRUE(PollUntil([&] { return endpoint_->CanRunProgramOn(typed_at.console); }));

  // Ctrl-] Ctrl-] is one Ctrl-] for the program; Ctrl-C reaches it as a key
  // once it is ready for one.
  terminal.Type("hello\x1d\x1d\r");
  const std::string ready = dir_.path() + "/ready";
  // Meanwhile the door still answers a listing.
  std::optional<HelloInfo> listed;
  auto interrupt = shell::Once(ready, [&] {
    if (auto query = ConsoleClient::Connect(path_, vel::platform::kNoTermination)) {
      query->Send(FrameType::kQuery, EncodeVersion());
      if (auto frame = query->WaitFrame(2000)) listed = DecodeHello(frame->payload);
    }
    terminal.Type("\x03");
  });
  SettableTermination termination;
  auto door = shell::RunInDoor(*endpoint_, typed_at,
                               "stty size; echo \"TERM=$TERM\"; read line; "
                               "printf 'got %s\\n' \"$line\" | od -c | head -1; "
                               "trap 'echo interrupted; exit 3' INT; touch '" +
                                   ready + "'; while :; do sleep 0.05; done",
                               termination);
  const ProcessResult result = shell::PumpUntilDone(viewer, door, termination);
  interrupt.get();
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exit_code, 3);
  const std::string& shown = terminal.events;
  EXPECT_EQ(shown.rfind("[raw][Type EXIT\x11\xC4\xD9 To Return]", 0), 0u) << shown;
  EXPECT_NE(shown.find("30 100\r\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("TERM=xterm-test"), std::string::npos) << shown;
  EXPECT_NE(shown.find("g   o   t       h   e   l   l   o 035"), std::string::npos) << shown;
  EXPECT_NE(shown.find("interrupted"), std::string::npos) << shown;
  EXPECT_EQ(shown.size() - shown.rfind("[reclaim]"), 9u) << "the door's screen is back at the end";
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->caller_name, "Jane Doe");
  EXPECT_TRUE(listed->shell_running);

  // The other console saw the door's screen only.
  watcher->Poll();
  while (auto frame = watcher->Next()) {
    EXPECT_NE(frame->type, FrameType::kShellStart);
    EXPECT_NE(frame->type, FrameType::kShellOutput);
  }
  // And the console goes on as before.
  door_screen_.PutText(1, 2, "after the shell", 0x0E);
  door_screen_.Flush();
  EXPECT_TRUE(Settle(viewer, console));
  EXPECT_EQ(endpoint_->attached_count(), 2u);
}

// What the console does with a door that says odd things about its program:
// a ShellStart while one runs starts nothing new, and what follows a
// ShellEnd is the door's screen again, never shown as the program's output.
TEST(ConsolePassThrough, AfterShellEndTheFramesAreTheDoorsScreenAgain) {
  TempDirectory dir;
  const std::string path = dir.path() + "/node1.sock";
  Listening door = ListenAt(path, vel::platform::kNoTermination);
  ASSERT_EQ(door.outcome, Listening::Outcome::kListening);
  auto client = ConsoleClient::Connect(path, vel::platform::kNoTermination);
  ASSERT_TRUE(client);
  const int door_end = accept(door.socket.fd, nullptr, nullptr);
  ASSERT_GE(door_end, 0);
  std::vector<std::uint8_t> stream;
  const auto frame = [&](FrameType type, std::string_view payload) {
    AppendFrame(stream, type,
                std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
  };
  frame(FrameType::kShellStart, "one");
  frame(FrameType::kShellOutput, "x");
  frame(FrameType::kShellStart, "two");
  frame(FrameType::kShellOutput, "y");
  frame(FrameType::kShellEnd, std::string(1, '\0'));
  frame(FrameType::kShellOutput, "not the program's");
  frame(FrameType::kCells, std::string("\x01\x01Q\x1f", 4));
  ASSERT_EQ(write(door_end, stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
  close(door_end);

  testing::TestHost console;
  RecordingPassThrough terminal;
  ::vel::console::ConsoleViewer viewer(console.host(), *client, &terminal);
  for (int i = 0; i < 100 && viewer.Pump(); ++i) {
  }
  EXPECT_TRUE(viewer.door_gone());
  EXPECT_EQ(terminal.events, "[raw][one]xy[reclaim]");
  EXPECT_EQ(console.screen().At(1, 1), (Cell{'Q', 0x1f}));
  CloseListening(path, door.socket);
}

TEST_F(ConsoleEndpointTest, DetachingTheShellsConsoleOrEndingTheDoorHangsTheShellUp) {
  enum class How { kDetachKey, kDoorTold };
  for (const How how : {How::kDetachKey, How::kDoorTold}) {
    SCOPED_TRACE(how == How::kDetachKey ? "Ctrl-] d" : "the door asked to end");
    auto typist = AltJFromAConsoleWithATerminal();
    ASSERT_TRUE(typist);
    auto& terminal = typist->terminal;
    auto& viewer = *typist->viewer;
    SettableTermination termination;
    const std::string started = dir_.path() + "/started";
    unlink(started.c_str());
    auto sysop = shell::Once(started, [&] {
      if (how == How::kDetachKey) {
        terminal.Type(
            "\x1d"
            "d");
      } else {
        termination.Request();
      }
    });
    auto door =
        shell::RunInDoor(*endpoint_, typist->typed_at, "touch '" + started + "'; exec sleep 60", termination);
    const ProcessResult result = shell::PumpUntilDone(viewer, door, termination);
    sysop.get();
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exit_code, 128 + SIGHUP);
    EXPECT_NE(terminal.events.find("[reclaim]"), std::string::npos);
    if (how == How::kDetachKey) {
      EXPECT_FALSE(viewer.Pump()) << "the console ends, the door goes on";
      EXPECT_EQ(endpoint_->attached_count(), 0u);
    }
    typist.reset();
    endpoint_->Poll();
  }
}

// While a program runs for one console the door still looks after its other
// connections: one that never says what it is (neither a console attaching
// nor a listing) is closed once its time to answer is up, as in the chat.
TEST_F(ConsoleEndpointTest, ASilentConnectionIsClosedInItsTimeWhileAShellRuns) {
  auto typist = AltJFromAConsoleWithATerminal();
  ASSERT_TRUE(typist);
  const KeySource typed_at = typist->typed_at;
  ASSERT_TRUE(PollUntil([&] { return endpoint_->CanRunProgramOn(typed_at.console); }));
  SettableTermination termination;
  const std::string started = dir_.path() + "/started";
  // What the program writes now and then wakes the door's wait.
  auto door = shell::RunInDoor(
      *endpoint_, typed_at, "touch '" + started + "'; while :; do printf .; sleep 0.02; done", termination);
  ASSERT_TRUE(testing::WaitUntil([&] { return access(started.c_str(), F_OK) == 0; }));

  auto silent = ConsoleClient::Connect(path_, vel::platform::kNoTermination);
  ASSERT_TRUE(silent);
  const auto hello = silent->WaitFrame(testing::kEffectWaitMs);
  ASSERT_TRUE(hello && hello->type == FrameType::kHello)
      << "the door took the connection while the shell ran";
  clock_.Advance(ConsoleEndpoint::kAnswerWithinMs - 1);
  EXPECT_TRUE(silent->Poll()) << "closed before its time";
  clock_.Advance(1);
  EXPECT_TRUE(testing::WaitUntil([&] { return !silent->Poll(); })) << "still open after its time";

  termination.Request();
  const ProcessResult result = door.get();
  EXPECT_TRUE(result.started);
  EXPECT_EQ(endpoint_->attached_count(), 1u) << "the shell's console stays";
}

// A program on the caller's line or the SysOp's own terminal blocks the door
// in the wait for its end; that wait serves the consoles as the door's own
// does: a console attaching gets the door's screen, a listing its answer, a
// typist's keys are taken, and a connection that says nothing is closed in
// its time.
TEST_F(ConsoleEndpointTest, TheWaitForAProgramElsewhereServesTheConsoles) {
  door_screen_.PutText(1, 1, "Loading the message editor", 0x1F);
  door_screen_.Flush();
  auto typist = Attach();
  ASSERT_TRUE(typist);
  const std::string started = dir_.path() + "/started", stop = dir_.path() + "/stop";
  PosixProcessRunner runner(nullptr);
  const ChildProgram program{
      {"sh", "-c", "touch '" + started + "'; while [ ! -e '" + stop + "' ]; do sleep 0.02; done; exit 7"}};
  auto door =
      std::async(std::launch::async, [&] { return runner.RunServing(program, endpoint_->Meanwhile()); });
  // The program ends however the test does (declared after it, so first to go).
  struct Stopping {
    const std::string& file;
    ~Stopping() { close(open(file.c_str(), O_CREAT | O_WRONLY, 0600)); }
  } stopping{stop};
  ASSERT_TRUE(testing::WaitUntil([&] { return access(started.c_str(), F_OK) == 0; }));

  testing::TestHost console;
  auto watcher = ConsoleClient::Connect(path_, vel::platform::kNoTermination);
  ASSERT_TRUE(watcher);
  ASSERT_TRUE(watcher->Send(FrameType::kAttach, EncodeVersion()));
  ::vel::console::ConsoleViewer viewer(console.host(), *watcher, nullptr);
  EXPECT_TRUE(testing::WaitUntil([&] {
    viewer.Pump();
    return Rows(console.screen()) == Rows(door_screen_);
  })) << "the attaching console was not shown the door's screen";

  auto silent = ConsoleClient::Connect(path_, vel::platform::kNoTermination);
  ASSERT_TRUE(silent);
  const auto hello = silent->WaitFrame(testing::kEffectWaitMs);
  ASSERT_TRUE(hello && hello->type == FrameType::kHello);
  ASSERT_TRUE(typist->Send(FrameType::kKeys, std::vector<std::uint8_t>{'k'}));
  clock_.Advance(ConsoleEndpoint::kAnswerWithinMs - 1);
  // A listing answered after the clock moved on: the door has looked at its
  // connections since, and the silent one still had time.
  auto query = ConsoleClient::Connect(path_, vel::platform::kNoTermination);
  ASSERT_TRUE(query);
  ASSERT_TRUE(query->Send(FrameType::kQuery, EncodeVersion()));
  const auto listed = query->WaitFrame(testing::kEffectWaitMs);
  ASSERT_TRUE(listed && DecodeHello(listed->payload));
  EXPECT_EQ(DecodeHello(listed->payload)->caller_name, "Jane Doe");
  EXPECT_TRUE(silent->Poll()) << "closed before its time";
  clock_.Advance(1);
  EXPECT_TRUE(testing::WaitUntil([&] { return !silent->Poll(); })) << "still open after its time";

  ASSERT_EQ(close(open(stop.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  const ProcessResult result = door.get();
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exit_code, 7);
  const auto key = endpoint_->TakeKeyEvent();
  ASSERT_TRUE(key) << "the typist's key was left unread while the program ran";
  EXPECT_EQ(key->code, 'k');
  EXPECT_EQ(endpoint_->attached_count(), 2u);
}

// The relay's one wait ends by the time something of the other consoles is
// due, even when nothing becomes ready, and hands on that nothing was.
TEST(ShellRelay, ServesTheOtherConsolesWhenTheirDeadlineComesWithNothingReady) {
  TempDirectory dir;
  const std::string path = dir.path() + "/node1.sock";
  ListenerOpening listening = ListenForConsoles(path, vel::platform::kNoTermination);
  ASSERT_EQ(listening.outcome, Listening::Outcome::kListening);
  auto client = ConsoleClient::Connect(path, vel::platform::kNoTermination);
  ASSERT_TRUE(client);
  std::unique_ptr<ConsoleLink> link;
  ASSERT_TRUE(testing::WaitUntil([&] { return (link = listening.listener->Accept().link) != nullptr; }));
  int dos_error = 0;
  auto child =
      PseudoTerminalChild::Start(ChildProgram{{"sh", "-c", "exec sleep 60"}}, {25, 80}, "", dos_error);
  ASSERT_TRUE(child) << dos_error;

  using Steady = std::chrono::steady_clock;
  const auto due_at = Steady::now() + std::chrono::milliseconds(50);
  std::atomic<int> served{0};
  std::atomic<bool> any_ready{false};
  FrameReader reader;
  Backlog unsent;
  TerminalInfo info;
  SettableTermination termination;
  ShellRelay relay(
      *link, reader, unsent, info, *child, termination,
      ShellRelay::Others{
          [] { return std::vector<int>{}; },
          [&]() -> std::optional<std::int64_t> {
            if (served > 0) return std::nullopt;
            return std::chrono::duration_cast<std::chrono::milliseconds>(due_at - Steady::now()).count();
          },
          [&](std::span<const int> ready) {
            if (!ready.empty()) any_ready = true;
            ++served;
          }});
  auto door = std::async(std::launch::async, [&] { return relay.Run(); });
  EXPECT_TRUE(testing::WaitUntil([&] { return served > 0; }));
  EXPECT_GE(Steady::now(), due_at);
  termination.Request();
  EXPECT_FALSE(door.get().console_gone);
  EXPECT_EQ(served, 1) << "once for the one deadline";
  EXPECT_FALSE(any_ready);
}

// A program runs only on the console whose key asked for it, and only once
// that console has said what its terminal is.
TEST_F(ConsoleEndpointTest, NoShellForAConsoleThatCannotShowOne) {
  SettableTermination termination;
  ChildProgram program{{"sh", "-c", "exit 0"}};
  EXPECT_EQ(endpoint_->RunProgramOn(1, program, termination).start_error, 5) << "no console at all";

  // A raw client: Attach and keys, never a Terminal frame.
  auto raw = Attach();
  ASSERT_TRUE(raw);
  const KeySource raw_key = AltJFrom(*raw);
  EXPECT_FALSE(raw_key.own_terminal());
  EXPECT_FALSE(endpoint_->CanRunProgramOn(raw_key.console));
  ProcessResult result = endpoint_->RunProgramOn(raw_key.console, program, termination);
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.start_error, 5);

  // Another console that can show one takes the keyboard: the raw client's
  // key is still the raw client's, and a key of a console that has gone
  // runs nothing on the one that came after it.
  testing::TestHost console;
  RecordingPassThrough terminal;
  auto viewer_client = Attach();
  ASSERT_TRUE(viewer_client);
  ::vel::console::ConsoleViewer viewer(console.host(), *viewer_client, &terminal);
  viewer.TellTerminal();
  viewer_client->Send(FrameType::kTakeKeyboard);
  const KeySource viewer_key = AltJFrom(*viewer_client);
  EXPECT_NE(viewer_key, raw_key);
  EXPECT_TRUE(endpoint_->CanRunProgramOn(viewer_key.console));
  EXPECT_FALSE(endpoint_->RunProgramOn(raw_key.console, program, termination).started);
  raw->Send(FrameType::kDetach);
  raw.reset();
  EXPECT_TRUE(PollUntil([&] { return endpoint_->attached_count() == 1u; }));
  EXPECT_FALSE(endpoint_->RunProgramOn(raw_key.console, program, termination).started);
  viewer.Pump();
  EXPECT_EQ(terminal.events, "") << "nothing was passed through the other console";
}
}  // namespace
}  // namespace vel::platform::console_test
