// Whom the console socket is shared with, and how it passes from one door to
// the next on a node: the directory's owner and rights, the peer a console
// meets, the socket given up and taken over, and connections that never
// speak.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/un.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>

#include "console/ConsoleViewer.h"
#include "platform/MergedKeyboard.h"
#include "platform/RealClock.h"
#include "platform/RealWaiter.h"
#include "platform/VirtualClock.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "platform/testing/TempDirectory.h"
#include "platform/testing/TestHost.h"
#include "sysop_console/ConsoleClient.h"
#include "sysop_console/ConsoleEndpoint.h"
#include "tests/support/ForeignListener.h"

namespace vel::platform::console_test {
namespace {

using namespace ::vel::sysop_console;
using namespace ::vel::platform::console_socket;

using testing::ForeignListener;
using testing::TempDirectory;

bool IsRoot() { return geteuid() == 0; }

std::string Own() { return "uid " + std::to_string(geteuid()); }

// velmora-console's command line against a directory, with no terminal:
// what it says before it would attach. serve: a door's endpoint to serve
// meanwhile, or null.
std::string RunConsole(const std::string& directory, const std::vector<std::string>& args,
                       ConsoleEndpoint* serve = nullptr, int* code = nullptr) {
  testing::TestHost t;
  t.env().Set("VELMORA_CONSOLE_DIR", directory);
  std::atomic<bool> done{false};
  auto door = std::async(std::launch::async, [&] {
    while (serve != nullptr && !done) {
      serve->Poll();
      usleep(1000);
    }
  });
  std::string message;
  const int result = ::vel::console::RunConsole(t.host(), nullptr, args, message);
  done = true;
  door.get();
  if (code != nullptr) *code = result;
  return message;
}

TEST(ConsoleDirectoryTrust, OnlyADirectoryNoOtherUserCanWriteHoldsSockets) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to give directories to another user";
  constexpr unsigned kOther = ForeignListener::kUid;
  struct Case {
    const char* name;
    mode_t mode;
    unsigned owner;
    // What is at <dir>/velmora-<uid> beforehand: nothing, a link, or a directory.
    enum class Sub { kNone, kLink, kDirectory } sub;
    mode_t sub_mode;
    unsigned sub_owner;
    std::string place;    // relative to the directory; "" when refused
    std::string refusal;  // after the directory's path
  };
  const std::string private_sub = "/velmora-" + std::to_string(geteuid());
  const std::vector<Case> cases = {
      {"own, private", 0700, 0, Case::Sub::kNone, 0, 0, "", ""},
      {"own, others may read", 0755, 0, Case::Sub::kNone, 0, 0, "", ""},
      {"another user's", 0700, kOther, Case::Sub::kNone, 0, 0, "",
       " belongs to uid 65534, not to " + TrustedUsers()},
      {"everyone may write, not sticky", 0777, 0, Case::Sub::kNone, 0, 0, "",
       " may be written by other users (mode 0777)"},
      {"the group may write", 0770, 0, Case::Sub::kNone, 0, 0, "",
       " may be written by other users (mode 0770)"},
      {"shared, as /tmp", 01777, 0, Case::Sub::kNone, 0, 0, private_sub, ""},
      {"shared, own subdirectory there", 01777, 0, Case::Sub::kDirectory, 0700, 0, private_sub, ""},
      {"shared, but another user's", 01777, kOther, Case::Sub::kNone, 0, 0, "",
       " belongs to uid 65534, not to " + TrustedUsers()},
      {"shared, a link in place of the subdirectory", 01777, 0, Case::Sub::kLink, 0, 0, "",
       private_sub + " is not a directory (a link or a file is there)"},
      {"shared, the subdirectory another user's", 01777, 0, Case::Sub::kDirectory, 0700, kOther, "",
       private_sub + " belongs to uid 65534, not to " + Own()},
      {"shared, the subdirectory open to others", 01777, 0, Case::Sub::kDirectory, 0755, 0, "",
       private_sub + " is open to other users (mode 0755)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory top;
    const std::string dir = top.path() + "/consoles";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string sub = dir + private_sub;
    if (c.sub == Case::Sub::kLink) {
      ASSERT_EQ(symlink(top.path().c_str(), sub.c_str()), 0);
    }
    if (c.sub == Case::Sub::kDirectory) {
      ASSERT_EQ(mkdir(sub.c_str(), c.sub_mode), 0);
      ASSERT_EQ(chmod(sub.c_str(), c.sub_mode), 0);
      ASSERT_EQ(chown(sub.c_str(), c.sub_owner, c.sub_owner), 0);
    }
    ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
    ASSERT_EQ(chown(dir.c_str(), c.owner, c.owner), 0);

    // The console looks; the door prepares; both judge alike.
    const SocketPlace found = FindSocketDirectory(dir);
    const SocketPlace prepared = PrepareSocketDirectory(dir);
    for (const SocketPlace* place : {&found, &prepared}) {
      if (c.refusal.empty()) {
        EXPECT_EQ(place->refusal, "");
        EXPECT_EQ(place->directory, dir + c.place);
        EXPECT_EQ(place->shared, !c.place.empty());
      } else {
        EXPECT_EQ(place->refusal, dir + c.refusal);
      }
    }
    if (c.refusal.empty() && !c.place.empty()) {
      // The door made its own subdirectory, and nobody else may enter it.
      struct stat st {};
      ASSERT_EQ(lstat(sub.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
  }
}

TEST(ConsoleDirectoryTrust, TheDoorMakesAMissingDirectoryPrivate) {
  TempDirectory top;
  const std::string dir = top.path() + "/a/b";
  EXPECT_EQ(FindSocketDirectory(dir).refusal, "") << "a console finding nothing is no refusal";
  const SocketPlace place = PrepareSocketDirectory(dir);
  EXPECT_EQ(place.refusal, "");
  EXPECT_EQ(place.directory, dir);
  for (const std::string& level : {top.path() + "/a", dir}) {
    struct stat st {};
    ASSERT_EQ(stat(level.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << level;
  }
}

// A stranger listening where a door should be would see the SysOp's keys and
// could write anything to his terminal: the console will not talk to it.
TEST(ConsolePeerTrust, TheConsoleRefusesADoorSocketOfAnotherUser) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to act as another user";
  TempDirectory top;
  const std::string dir = top.path() + "/run";
  ASSERT_EQ(PrepareSocketDirectory(dir).refusal, "");
  const std::string path = ConsoleSocketPath(dir, 1);
  // It greets like a door, then would start a "shell" on the SysOp's terminal.
  std::vector<std::uint8_t> greeting;
  HelloInfo hello;
  hello.node = 1;
  hello.caller_name = "Trust Me";
  AppendFrame(greeting, FrameType::kHello, EncodeHello(hello));
  AppendFrame(greeting, FrameType::kShellStart, {});
  const std::string_view raw = "\033]2;owned\007\033[2J";
  AppendFrame(greeting, FrameType::kShellOutput,
              std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
  ForeignListener stranger(path, greeting);
  ASSERT_TRUE(stranger.ready());

  const std::string refusal =
      "Refusing " + path + ": the socket is held by uid 65534, not by " + TrustedUsers() + "\n";
  int code = 0;
  EXPECT_EQ(RunConsole(dir, {"1"}, nullptr, &code), refusal);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(RunConsole(dir, {"--list"}), "Node 1: " + refusal);
  EXPECT_EQ(RunConsole(dir, {}), refusal) << "the only node, chosen without a number";
  // Nothing was sent to it: no Attach, no Query, no keys.
  EXPECT_EQ(stranger.ReceivedAfter(3, 10'000), "<closed><closed><closed>");
}

TEST(ConsoleDirectoryTrust, ASharedDirectoryIsUsedThroughTheUsersOwnSubdirectory) {
  TempDirectory top;
  const std::string shared = top.path() + "/tmp";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string own = shared + "/velmora-" + std::to_string(geteuid());

  // No door yet: a SysOp is told where his consoles look, and why there.
  int code = 0;
  const std::string none = RunConsole(shared, {"1"}, nullptr, &code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(none.find("No door is running on node 1 (" + own + "/node1.sock)"), std::string::npos) << none;
  EXPECT_NE(none.find(shared + " may be written by anyone"), std::string::npos) << none;
  EXPECT_NE(none.find("A door run by another user\ncannot be reached from here"), std::string::npos) << none;
  EXPECT_NE(RunConsole(shared, {"--list"}).find(shared + " may be written by anyone"), std::string::npos);

  const SocketPlace place = PrepareSocketDirectory(shared);
  ASSERT_EQ(place.directory, own);
  VirtualClock clock;
  Screen screen;
  auto door = ConsoleEndpoint::Open(ConsoleSocketPath(place.directory, 1), screen, clock,
                                    vel::platform::kNoTermination)
                  .endpoint;
  ASSERT_NE(door, nullptr);
  door->SetStatus(1, "Jane Doe", false);
  EXPECT_EQ(RunConsole(shared, {"--list"}, door.get()), "Node 1: Jane Doe\n");
  struct stat st {};
  EXPECT_NE(lstat((shared + "/node1.sock").c_str(), &st), 0) << "nothing directly in the shared directory";
}

// Two doors on one node, one after the other: the last call's door ending
// while the next caller's starts.
class NodeHandover : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(PrepareSocketDirectory(dir_.path()).refusal, ""); }

  std::unique_ptr<ConsoleEndpoint> Door(Screen& screen, const std::string& caller) {
    auto door = ConsoleEndpoint::Open(path_, screen, clock_, vel::platform::kNoTermination).endpoint;
    if (door) door->SetStatus(1, caller, false);
    return door;
  }
  // The caller's name in the Hello of whoever answers at the path now.
  std::string Answering(ConsoleEndpoint& door) {
    auto client = ConsoleClient::Connect(path_, vel::platform::kNoTermination);
    if (!client) return "(nobody)";
    client->Send(FrameType::kQuery, EncodeVersion());
    door.Poll();
    const auto frame = client->WaitFrame(2000);
    const auto hello = frame ? DecodeHello(frame->payload) : std::nullopt;
    return hello ? hello->caller_name : "(no hello)";
  }

  TempDirectory dir_;
  std::string path_ = dir_.path() + "/node1.sock";
  VirtualClock clock_;
  Screen first_screen_, second_screen_;
};

TEST_F(NodeHandover, TheNextDoorTakesTheSocketOnceTheLastOneGivesItUp) {
  auto last = Door(first_screen_, "Last Caller");
  ASSERT_TRUE(last && last->listening());
  auto next = Door(second_screen_, "Next Caller");
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->listening());
  ASSERT_TRUE(next->deadline_ms().has_value()) << "its waits come back to try again";
  EXPECT_LE(*next->deadline_ms() - clock_.MonotonicMs(), ConsoleEndpoint::kRetryListenMs);

  // A console attached to the last door sees it to its end.
  auto watching = ConsoleClient::Connect(path_, vel::platform::kNoTermination);
  ASSERT_NE(watching, nullptr);
  last->Poll();
  watching->Send(FrameType::kAttach, EncodeVersion());
  last->Poll();
  EXPECT_EQ(last->attached_count(), 1u);

  // The call is over: the last door gives the socket up before its closing pauses.
  last->Release();
  EXPECT_EQ(last->attached_count(), 1u);
  struct stat st {};
  EXPECT_NE(lstat(path_.c_str(), &st), 0);
  clock_.Advance(*next->deadline_ms() - clock_.MonotonicMs());
  next->Poll();
  EXPECT_TRUE(next->listening());
  EXPECT_EQ(Answering(*next), "Next Caller");
  last.reset();
  EXPECT_EQ(Answering(*next), "Next Caller");
}

// The holder killed: its socket file stays, nobody listens any more.
TEST_F(NodeHandover, ASocketLeftByAKilledDoorIsTakenOverToo) {
  const int holder = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path_.c_str());
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(holder, 1), 0);
  auto waiting = Door(second_screen_, "Next Caller");
  ASSERT_TRUE(waiting && !waiting->listening());
  close(holder);
  clock_.Advance(ConsoleEndpoint::kRetryListenMs);
  waiting->Poll();
  EXPECT_TRUE(waiting->listening());
  EXPECT_EQ(Answering(*waiting), "Next Caller");
}

// However the first door's end comes, a later door's socket at the same path
// stays where it is.
TEST_F(NodeHandover, AnEndingDoorLeavesALaterDoorsSocketAlone) {
  enum class End { kRelease, kDestroyed };
  for (const End end : {End::kRelease, End::kDestroyed}) {
    SCOPED_TRACE(end == End::kRelease ? "gives the socket up" : "ends");
    auto first = Door(first_screen_, "First Caller");
    ASSERT_TRUE(first && first->listening());
    // Its file removed under it (by hand, a cleaner), a second door makes its own.
    ASSERT_EQ(unlink(path_.c_str()), 0);
    auto second = Door(second_screen_, "Second Caller");
    ASSERT_TRUE(second && second->listening());
    if (end == End::kRelease) {
      first->Release();
    } else {
      first.reset();
    }
    EXPECT_EQ(Answering(*second), "Second Caller");
    second.reset();
    struct stat st {};
    EXPECT_NE(lstat(path_.c_str(), &st), 0) << "the second door removes its own";
  }
}

// Connections that never say what they want are not kept, nor more than a
// handful at once; a console coming afterwards is served.
TEST_F(NodeHandover, SilentConnectionsAreBoundedAndClosedAndAConsoleStillAttaches) {
  auto door = Door(first_screen_, "Jane Doe");
  ASSERT_NE(door, nullptr);
  std::vector<std::unique_ptr<ConsoleClient>> silent;
  for (std::size_t i = 0; i < ConsoleEndpoint::kMaxConsoles; ++i) {
    silent.push_back(ConsoleClient::Connect(path_, vel::platform::kNoTermination));
    ASSERT_NE(silent.back(), nullptr);
    door->Poll();
  }
  // One too many hears nothing but the door closing on it.
  auto surplus = ConsoleClient::Connect(path_, vel::platform::kNoTermination);
  ASSERT_NE(surplus, nullptr);
  door->Poll();
  EXPECT_FALSE(surplus->WaitFrame(2000).has_value());
  EXPECT_FALSE(surplus->Poll());

  ASSERT_TRUE(door->deadline_ms().has_value());
  EXPECT_EQ(*door->deadline_ms(), clock_.MonotonicMs() + ConsoleEndpoint::kAnswerWithinMs);
  clock_.Advance(ConsoleEndpoint::kAnswerWithinMs - 1);
  door->Poll();
  for (auto& client : silent) {
    const auto hello = client->WaitFrame(2000);
    ASSERT_TRUE(hello && hello->type == FrameType::kHello);
    EXPECT_TRUE(client->Poll()) << "not before its time";
  }
  clock_.Advance(1);
  door->Poll();
  for (auto& client : silent) {
    EXPECT_FALSE(client->WaitFrame(2000).has_value());
    EXPECT_FALSE(client->Poll()) << "closed by the door";
  }
  EXPECT_FALSE(door->deadline_ms().has_value());

  auto console = ConsoleClient::Connect(path_, vel::platform::kNoTermination);
  ASSERT_NE(console, nullptr);
  door->Poll();
  console->Send(FrameType::kAttach, EncodeVersion());
  door->Poll();
  EXPECT_EQ(door->attached_count(), 1u);
  clock_.Advance(ConsoleEndpoint::kAnswerWithinMs * 10);
  door->Poll();
  EXPECT_EQ(door->attached_count(), 1u) << "an attached console stays however quiet";
}

// Out of descriptors, the listener stays readable while connections wait: a
// door that asked again at once would spin. Run in a child with a descriptor
// limit just above what it has open, fed connections by the parent.
TEST(ConsoleAccept, OutOfDescriptorsTheDoorWaitsWithoutSpinning) {
  TempDirectory dir;
  const std::string path = dir.path() + "/node1.sock";
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    RealClock clock;
    Screen screen;
    auto door = ConsoleEndpoint::Open(path, screen, clock, vel::platform::kNoTermination).endpoint;
    if (!door) _exit(2);
    KeptScrollLock kept;
    MergedKeyboard keyboard(kept);
    keyboard.Add(*door);
    RealWaiter waiter(clock, keyboard, kNoTermination);
    // Once before the descriptors run out, with a connection to accept, so
    // that the sanitizers' checks of these calls (and of taking a console
    // in) need none afterwards.
    auto early = ConsoleClient::Connect(path, vel::platform::kNoTermination);
    if (!early) _exit(5);
    waiter.WaitForInput(0);
    if (door->WaitHandles().size() != 2) _exit(6);
    // The sanitizer checks a virtual call's object the first time it meets
    // that pair of types and needs a pipe to do it, so the clock is read here,
    // while descriptors are free.
    const std::int64_t end_ms = clock.MonotonicMs() + 2000;
    // And the wait once more, last: the checks just made may have taken the
    // places of the wait's own in the sanitizer's small cache.
    waiter.WaitForInput(1);
    // Probed rather than listed, so that a host without /proc gives the same.
    rlimit current{};
    if (getrlimit(RLIMIT_NOFILE, &current) != 0) _exit(3);
    const int probe_end = static_cast<int>(std::min<rlim_t>(current.rlim_cur, 1 << 16));
    int highest = 0;
    for (int fd = 0; fd < probe_end; ++fd) {
      if (fcntl(fd, F_GETFD) != -1) highest = fd;
    }
    // Room for two consoles, no more: every free slot below the limit is
    // filled, then two are freed. The limit leaves two beyond the highest
    // open descriptor, as the slots below it may all be taken.
    const rlimit limit{static_cast<rlim_t>(highest + 3), static_cast<rlim_t>(highest + 3)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
    std::vector<int> fillers;
    for (int fd; (fd = dup(report[1])) >= 0;) fillers.push_back(fd);
    if (fillers.size() < 2) _exit(7);
    for (int i = 0; i < 2; ++i) {
      close(fillers.back());
      fillers.pop_back();
    }
    if (write(report[1], "R", 1) != 1) _exit(4);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    while (clock.MonotonicMs() < end_ms) waiter.WaitForInput(end_ms - clock.MonotonicMs());
    getrusage(RUSAGE_SELF, &after);
    const auto us = [](const rusage& u) {
      return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1'000'000L + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
    };
    const long used_ms = (us(after) - us(before)) / 1000;
    [[maybe_unused]] const ssize_t told = write(report[1], &used_ms, sizeof(used_ms));
    _exit(0);
  }
  close(report[1]);
  pollfd ready{report[0], POLLIN, 0};
  char mark = 0;
  ASSERT_EQ(poll(&ready, 1, 10'000), 1);
  if (read(report[0], &mark, 1) != 1) {
    int status = 0;
    waitpid(child, &status, 0);
    FAIL() << "the child ended before it was ready: exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
           << ", signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
  // More connections than the child has descriptors for, left waiting.
  std::vector<int> waiting;
  for (int i = 0; i < 6; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    waiting.push_back(fd);
  }
  long used_ms = -1;
  pollfd done{report[0], POLLIN, 0};
  const bool answered = poll(&done, 1, 30'000) == 1 &&
                        read(report[0], &used_ms, sizeof(used_ms)) == static_cast<ssize_t>(sizeof(used_ms));
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(answered && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ", signal "
      << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  // A spinning door would use the whole two seconds.
  EXPECT_LT(used_ms, 300) << "CPU time over two seconds of waiting";
  for (const int fd : waiting) close(fd);
  close(report[0]);
}

}  // namespace
}  // namespace vel::platform::console_test
