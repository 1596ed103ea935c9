// The chat as both people feel it:
//   ChatEcho                 a caller's byte on a loopback telnet socket through
//                            the whole split-screen chat (key handling, class
//                            colours, word wrap, the local screen) to its echo
//                            on that socket (p50, p99); compare doorio_line's Echo;
//   IdleChatVirtual          wake-ups of a chat nobody types in, over 10 minutes
//                            of virtual time;
//   IdleChatSocket           the same for 60 s of real time on a socket: CPU and
//                            wake-ups per second;
//   SpacedKeys               keys 20 ms apart, as a person types, on a TCP
//                            caller: the echo's p50 and p99 and the chat's CPU
//                            per key, beside a plain echo (poll, read, write)
//                            on a socket of its own in the same run, keys taken
//                            by turns, and the ratios; with the system calls the
//                            chat's thread makes per key, counted by the calls
//                            this program passes on to the C library (reads,
//                            waits, sends, accepts, other writes, and the
//                            rest: ioctl and sigaction); /1 with the door's
//                            console socket listening, as a door run by a
//                            BBS has it; /2 with a console attached that
//                            reads all the door sends it; /3 with a
//                            pseudo-terminal as the SysOp's own terminal (the
//                            controlling terminal of a session the run has
//                            to itself, in a child process), the chat drawn
//                            there too;
//   ClockPerKeyPass          what the chat's key wait asks of the clock on
//                            every pass (the minute's turn, the time to the
//                            next one) on the real host, in ns per pass,
//                            beside one byte written and read back on a
//                            socket pair in the same run, and the ratio;
//   BytesPerTypedCharacter   what the caller is sent per character of a
//                            transcript (a plain echo's is one byte), by
//                            kind: colour sequences, cursor motion, clears,
//                            characters drawn (the echo and what a wrap or a
//                            full window draws again): /0 mixed classes,
//                            backspaces, a wrap every line; /1 plain prose.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SocketDoor.h"
#include "door/base/DoorContext.h"
#include "door/chat/ChatWait.h"
#include "door/chat/TwoWindowChat.h"
#include "door/startup/StartUp.h"
#include "platform/RealHost.h"
#include "platform/terminal/TerminalDevice.h"
#include "platform/testing/TempDirectory.h"
#include "platform/testing/TestHost.h"
#include "sysop_console/ConsoleClient.h"
#include "tests/support/ThreadUsage.h"

namespace {

// The system calls of one thread, counted where the door's code calls the C
// library: this program's own definitions below come first, count, and pass
// each call on.
struct CallCounts {
  std::atomic<long> reads{0}, waits{0}, sends{0}, accepts{0}, writes{0}, others{0};
};
CallCounts counted_calls;
std::atomic<pthread_t> counted_thread{};
std::atomic<bool> counting{false};

bool Counted() { return counting && pthread_equal(pthread_self(), counted_thread.load()) != 0; }

template <typename Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {
ssize_t recv(int fd, void* buffer, size_t size, int flags) {
  if (Counted()) ++counted_calls.reads;
  static auto* next = Next<ssize_t(int, void*, size_t, int)>("recv");
  return next(fd, buffer, size, flags);
}
ssize_t read(int fd, void* buffer, size_t size) {
  if (Counted()) ++counted_calls.reads;
  static auto* next = Next<ssize_t(int, void*, size_t)>("read");
  return next(fd, buffer, size);
}
int poll(pollfd* fds, nfds_t count, int timeout_ms) {
  if (Counted()) ++counted_calls.waits;
  static auto* next = Next<int(pollfd*, nfds_t, int)>("poll");
  return next(fds, count, timeout_ms);
}
ssize_t send(int fd, const void* buffer, size_t size, int flags) {
  if (Counted()) ++counted_calls.sends;
  static auto* next = Next<ssize_t(int, const void*, size_t, int)>("send");
  return next(fd, buffer, size, flags);
}
ssize_t write(int fd, const void* buffer, size_t size) {
  if (Counted()) ++counted_calls.writes;
  static auto* next = Next<ssize_t(int, const void*, size_t)>("write");
  return next(fd, buffer, size);
}
int accept4(int fd, sockaddr* address, socklen_t* size, int flags) {
  if (Counted()) ++counted_calls.accepts;
  static auto* next = Next<int(int, sockaddr*, socklen_t*, int)>("accept4");
  return next(fd, address, size, flags);
}
// Every request the door makes takes one pointer or none.
int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (Counted()) ++counted_calls.others;
  static auto* next = Next<int(int, unsigned long, void*)>("ioctl");
  return next(fd, request, argument);
}
int sigaction(int sig, const struct sigaction* action, struct sigaction* old) noexcept {
  if (Counted()) ++counted_calls.others;
  static auto* next = Next<int(int, const struct sigaction*, struct sigaction*)>("sigaction");
  return next(sig, action, old);
}
}

namespace {

using Clock = std::chrono::steady_clock;
using vel::bench::LoopbackLine;
using vel::platform::testing::ThreadUsage;

void PrepareCaller(vel::door::DoorContext& door) {
  door.config = vel::DefaultConfigRecord();
  door.config.suspendTime = true;
  auto& caller = door.state.caller;
  caller.fullName = "John Smith";
  caller.firstName = "John";
  caller.commPort = 1;
  caller.portText = "COM1";
  caller.speedText = "38400";
  caller.minutesLeft = 60;
  door.state.sysopChatName = "The SysOp";
  vel::door::AssignChatColours(door);
}

// A headless door on the real host, its caller on a telnet socket, chatting
// in a thread of its own until the caller hangs up.
struct SocketChat {
  std::unique_ptr<vel::platform::RealHost> real;
  std::unique_ptr<vel::door::DoorContext> door;
  std::thread thread;
  explicit SocketChat(int socket) {
    real = vel::bench::MakeHeadlessRealHost();
    door = std::make_unique<vel::door::DoorContext>(real->host());
    PrepareCaller(*door);
    if (!door->io.Open(vel::bench::SocketLine(socket), 3600)) std::abort();
    door->minuteCounted.clear();
  }
  void Start() {
    thread = std::thread([this] {
      vel::door::chat::ChatMemory chat_memory;
      try {
        vel::door::chat::RunTwoWindowChat(*door, vel::door::chat::ChatLayout::kSplit, chat_memory);
      } catch (const vel::door::SessionEnd&) {
      }
    });
  }
  ~SocketChat() {
    if (thread.joinable()) thread.join();
  }
};

// Reads what the door sends until `wanted` arrives.
void ReadUntil(int socket, char wanted) {
  char buffer[512];
  while (true) {
    const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    if (std::find(buffer, buffer + n, wanted) != buffer + n) return;
  }
}

// Typed text with mixed classes and a word wrap every line. It holds no
// "m", "H", "J" or "K", which end the colour and cursor sequences, so its own
// byte in the echo is told apart from them.
constexpr std::string_view kTyped =
    "Velocity of a typed line goes Right to the Edge Of Its Row, 42 times; Quick brown fox. ";

void ChatEcho(benchmark::State& state) {
  constexpr int kRoundTrips = 20000;
  LoopbackLine pair;
  SocketChat chat(pair.door);
  chat.Start();
  // The chat screen is drawn once first; its last byte is the cursor's place.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  char drain[65536];
  while (recv(pair.caller, drain, sizeof drain, MSG_DONTWAIT) > 0) {
  }
  std::vector<double> latencies_us;
  latencies_us.reserve(kRoundTrips);
  for (auto _ : state) {
    for (int i = 0; i < kRoundTrips; ++i) {
      const char b = kTyped[static_cast<std::size_t>(i) % kTyped.size()];
      const auto start = Clock::now();
      send(pair.caller, &b, 1, MSG_NOSIGNAL);
      ReadUntil(pair.caller, b);
      latencies_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  }
  pair.HangUp();
  vel::bench::ReportLatencies(state, std::move(latencies_us), "round_trips");
}
BENCHMARK(ChatEcho)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: one poll, one read and one write per key.
struct PlainEcho {
  LoopbackLine pair;
  std::thread thread;
  PlainEcho() {
    thread = std::thread([this] {
      char buffer[4096];
      while (true) {
        pollfd p{pair.door, POLLIN, 0};
        if (poll(&p, 1, -1) != 1) break;
        const ssize_t n = read(pair.door, buffer, sizeof buffer);
        if (n <= 0 || write(pair.door, buffer, static_cast<std::size_t>(n)) != n) break;
      }
    });
  }
  ~PlainEcho() {
    pair.HangUp();
    thread.join();
  }
};

// CPU time a thread has used so far, read from another thread.
double ThreadCpuUs(std::thread& thread) {
  clockid_t clock{};
  timespec now{};
  if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &now) != 0) return 0;
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Sends one key and waits for its echo; the time it took in microseconds.
double EchoOf(int caller, char key) {
  const auto start = Clock::now();
  send(caller, &key, 1, MSG_NOSIGNAL);
  ReadUntil(caller, key);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

// A console attached to the door that takes in all it is sent, in a thread
// of its own, until it is let go.
struct AttachedConsole {
  std::unique_ptr<vel::sysop_console::ConsoleClient> client;
  std::atomic<bool> done{false};
  std::thread thread;
  explicit AttachedConsole(const std::string& path)
      : client(vel::sysop_console::ConsoleClient::Connect(path, vel::platform::kNoTermination)) {
    if (!client ||
        !client->Send(vel::sysop_console::FrameType::kAttach, vel::sysop_console::EncodeVersion())) {
      std::abort();
    }
    thread = std::thread([this] {
      do {
        pollfd p{client->WaitHandle(), POLLIN, 0};
        poll(&p, 1, 50);
        while (client->Next()) {
        }
      } while (client->Poll() && !done);
    });
  }
  ~AttachedConsole() {
    done = true;
    thread.join();
  }
};

using Figures = std::map<std::string, double>;

// One run of spaced keys; kind as SpacedKeys' argument below.
Figures MeasureSpacedKeys(int kind) {
  constexpr int kKeys = 300;
  constexpr auto kSpacing = std::chrono::milliseconds(20);
  const bool local_terminal = kind == 3;
  const bool console_socket = kind != 0 && !local_terminal;
  const bool console_attached = kind == 2;
  PlainEcho plain;
  LoopbackLine pair;
  SocketChat chat(pair.door);
  vel::platform::testing::TempDirectory console_directory;
  std::unique_ptr<AttachedConsole> console;
  int master = -1;
  std::thread screen_reader;
  if (local_terminal) {
    int slave = -1;
    const winsize size{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) std::abort();
    // The session's controlling terminal, as the door's own terminal is:
    // its resizes would come as signals.
    if (ioctl(slave, TIOCSCTTY, 0) != 0) std::abort();
    auto device = vel::platform::terminal::TerminalDevice::FromDescriptors(slave, dup(slave), "xterm", true,
                                                                           vel::platform::kNoTermination);
    if (!device || !device->resizes_signalled()) std::abort();
    chat.real->AttachTerminal(std::move(device));
    chat.real->host().screen.BeginFullScreen();
    screen_reader = std::thread([master] {
      char buffer[65536];
      while (read(master, buffer, sizeof buffer) > 0) {
      }
    });
  }
  if (console_socket) {
    const std::string path = chat.real->host().consoles.Listen(console_directory.path(), 1).path;
    if (console_attached) console = std::make_unique<AttachedConsole>(path);
  }
  chat.thread = std::thread([&] {
    counted_thread = pthread_self();
    vel::door::chat::ChatMemory chat_memory;
    try {
      vel::door::chat::RunTwoWindowChat(*chat.door, vel::door::chat::ChatLayout::kSplit, chat_memory);
    } catch (const vel::door::SessionEnd&) {
    }
  });
  // The chat screen is drawn once first.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  char drain[65536];
  while (recv(pair.caller, drain, sizeof drain, MSG_DONTWAIT) > 0) {
  }
  std::vector<double> chat_us, plain_us;
  const double chat_cpu_before = ThreadCpuUs(chat.thread), plain_cpu_before = ThreadCpuUs(plain.thread);
  const long reads = counted_calls.reads, waits = counted_calls.waits, sends = counted_calls.sends,
             accepts = counted_calls.accepts, writes = counted_calls.writes, others = counted_calls.others;
  counting = true;
  for (int i = 0; i < kKeys; ++i) {
    const char key = kTyped[static_cast<std::size_t>(i) % kTyped.size()];
    chat_us.push_back(EchoOf(pair.caller, key));
    std::this_thread::sleep_for(kSpacing / 2);
    plain_us.push_back(EchoOf(plain.pair.caller, key));
    std::this_thread::sleep_for(kSpacing / 2);
  }
  counting = false;
  const double keys = kKeys;
  const double chat_cpu_us = (ThreadCpuUs(chat.thread) - chat_cpu_before) / keys;
  const double plain_cpu_us = (ThreadCpuUs(plain.thread) - plain_cpu_before) / keys;
  pair.HangUp();
  if (chat.thread.joinable()) chat.thread.join();
  if (master >= 0) {
    chat.real.reset();
    close(master);
    screen_reader.join();
  }
  const auto per_key = [keys](long now, long before) { return static_cast<double>(now - before) / keys; };
  return Figures{
      {"chat_p50_us", Quantile(chat_us, 0.5)},
      {"chat_p99_us", Quantile(chat_us, 0.99)},
      {"plain_p50_us", Quantile(plain_us, 0.5)},
      {"plain_p99_us", Quantile(plain_us, 0.99)},
      {"p50_ratio", Quantile(chat_us, 0.5) / Quantile(plain_us, 0.5)},
      {"p99_ratio", Quantile(chat_us, 0.99) / Quantile(plain_us, 0.99)},
      {"chat_cpu_us_per_key", chat_cpu_us},
      {"plain_cpu_us_per_key", plain_cpu_us},
      {"cpu_ratio", chat_cpu_us / plain_cpu_us},
      {"reads_per_key", per_key(counted_calls.reads, reads)},
      {"waits_per_key", per_key(counted_calls.waits, waits)},
      {"sends_per_key", per_key(counted_calls.sends, sends)},
      {"accepts_per_key", per_key(counted_calls.accepts, accepts)},
      {"writes_per_key", per_key(counted_calls.writes, writes)},
      {"other_calls_per_key", per_key(counted_calls.others, others)},
      {"calls_per_key", per_key(counted_calls.reads + counted_calls.waits + counted_calls.sends +
                                    counted_calls.accepts + counted_calls.writes + counted_calls.others,
                                reads + waits + sends + accepts + writes + others)},
  };
}

// The figures of a run in a child process that leads a session of its own,
// so that a terminal it opens can be that session's controlling terminal.
// The benchmark's process has no other thread when it forks.
Figures InOwnSession(int kind) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) std::abort();
  const pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    close(pipe_fds[0]);
    if (setsid() < 0) _exit(1);
    std::string text;
    for (const auto& [name, value] : MeasureSpacedKeys(kind))
      text += name + " " + std::to_string(value) + "\n";
    const bool sent = write(pipe_fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    _exit(sent ? 0 : 1);
  }
  close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  Figures figures;
  char name[64];
  double value = 0;
  for (const char* line = text.c_str(); std::sscanf(line, "%63s %lf", name, &value) == 2;) {
    figures[name] = value;
    line = std::strchr(line, '\n') + 1;
  }
  return figures;
}

void SpacedKeys(benchmark::State& state) {
  // 0: headless; 1: the console socket listening; 2: a console attached;
  // 3: a pseudo-terminal as the SysOp's own terminal, the chat drawn on it too.
  const int kind = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const Figures figures = kind == 3 ? InOwnSession(kind) : MeasureSpacedKeys(kind);
    for (const auto& [name, value] : figures) state.counters[name] = value;
  }
}
BENCHMARK(SpacedKeys)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Counts the waits a program makes while the test host's clock runs.
class CountingWaiter final : public vel::platform::Waiter {
 public:
  explicit CountingWaiter(vel::platform::Waiter& inner) : inner_(inner) {}
  void WaitForInput(std::int64_t max_ms) override {
    ++waits;
    inner_.WaitForInput(max_ms);
  }
  void Watch(vel::platform::WaitSource& source) override { inner_.Watch(source); }
  void Unwatch(vel::platform::WaitSource& source) override { inner_.Unwatch(source); }
  long waits = 0;

 private:
  vel::platform::Waiter& inner_;
};

void IdleChatVirtual(benchmark::State& state) {
  constexpr std::int64_t kIdleMs = 10 * 60 * 1000;
  for (auto _ : state) {
    vel::platform::testing::TestHost t;
    CountingWaiter waiter(t.waiter());
    auto& h = t.host();
    vel::platform::Host host{h.clock, waiter,        h.screen,    h.keyboard,    h.speaker,  h.files,
                             h.env,   h.connections, h.processes, h.termination, h.launcher, h.consoles};
    vel::door::DoorContext door(host);
    PrepareCaller(door);
    door.io.Open(1, 38400, 3600);
    door.minuteCounted = "12:00";
    t.keyboard().Pause(kIdleMs).Key(27);
    const std::int64_t start = t.clock().MonotonicMs();
    const long before = waiter.waits;
    vel::door::chat::ChatMemory chat_memory;
    try {
      vel::door::chat::RunTwoWindowChat(door, vel::door::chat::ChatLayout::kSplit, chat_memory);
    } catch (const vel::door::SessionEnd&) {
    }
    state.counters["virtual_minutes"] = static_cast<double>(t.clock().MonotonicMs() - start) / 60000.0;
    state.counters["wakeups"] = static_cast<double>(waiter.waits - before);
  }
}
BENCHMARK(IdleChatVirtual)->Iterations(1)->Unit(benchmark::kMillisecond);

void IdleChatSocket(benchmark::State& state) {
  const auto seconds = state.range(0);
  for (auto _ : state) {
    LoopbackLine pair;
    SocketChat chat(pair.door);
    std::atomic<double> cpu_us{0};
    std::atomic<long> switches{0};
    // The chat's own thread measures itself from its first wait to the hang-up.
    chat.thread = std::thread([&] {
      const ThreadUsage before = ThreadUsage::Now();
      vel::door::chat::ChatMemory chat_memory;
      try {
        vel::door::chat::RunTwoWindowChat(*chat.door, vel::door::chat::ChatLayout::kSplit, chat_memory);
      } catch (const vel::door::SessionEnd&) {
      }
      const ThreadUsage after = ThreadUsage::Now();
      cpu_us = after.cpu_us - before.cpu_us;
      switches = after.switches - before.switches;
    });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    pair.HangUp();
    chat.thread.join();
    // The carrier-lost ending's message box stands 2.2 s of the measured time.
    const double wall_s = static_cast<double>(seconds) + 2.2;
    state.counters["cpu_ms"] = cpu_us / 1000.0;
    state.counters["cpu_percent"] = cpu_us / (wall_s * 1e4);
    state.counters["wakeups_per_s"] = static_cast<double>(switches) / wall_s;
  }
}
BENCHMARK(IdleChatSocket)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void ClockPerKeyPass(benchmark::State& state) {
  constexpr int kPasses = 200'000;
  LoopbackLine pair;
  SocketChat chat(pair.door);
  int floor[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, floor) != 0) std::abort();
  const auto ns_per_pass = [](Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kPasses;
  };
  for (auto _ : state) {
    vel::door::chat::MinuteTick(*chat.door, {});
    auto start = Clock::now();
    std::int64_t sum = 0;
    for (int i = 0; i < kPasses; ++i) {
      vel::door::chat::MinuteTick(*chat.door, {});
      sum += chat.real->host().clock.Now().second;
    }
    benchmark::DoNotOptimize(sum);
    const double clock_ns = ns_per_pass(start);
    start = Clock::now();
    char byte = 'k';
    for (int i = 0; i < kPasses; ++i) {
      if (write(floor[0], &byte, 1) != 1 || read(floor[1], &byte, 1) != 1) std::abort();
    }
    const double plain_ns = ns_per_pass(start);
    state.counters["clock_ns_per_pass"] = clock_ns;
    state.counters["plain_ns_per_byte"] = plain_ns;
    state.counters["ratio"] = clock_ns / plain_ns;
  }
  close(floor[0]);
  close(floor[1]);
  pair.HangUp();
}
BENCHMARK(ClockPerKeyPass)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the caller is sent, by kind.
struct Sent {
  std::size_t bytes = 0;
  std::size_t colour_bytes = 0;  // colour sequences (ESC [ ... m)
  std::size_t cursor_bytes = 0;  // CR, LF, backspace and the cursor sequences
  std::size_t clear_bytes = 0;   // ESC [ K and ESC [ J
  std::size_t text_bytes = 0;    // characters drawn: the echo, and what is drawn again
};

// What the caller gets from the chat's start up to its closing lines.
Sent SentBeforeTheThanks(const std::string& typed) {
  vel::platform::testing::TestHost t;
  vel::door::DoorContext door(t.host());
  PrepareCaller(door);
  door.io.Open(1, 38400, 3600);
  door.minuteCounted = "12:00";
  t.caller().ClearTransmitted();
  t.caller().Pause(10).Send(typed).Pause(10);
  t.keyboard().Pause(20).Key(27);
  t.waiter().set_budget_ms(10'000);
  vel::door::chat::ChatMemory chat_memory;
  try {
    vel::door::chat::RunTwoWindowChat(door, vel::door::chat::ChatLayout::kSplit, chat_memory);
  } catch (const vel::door::SessionEnd&) {
  }
  const std::string& sent = t.caller().transmitted();
  Sent out;
  out.bytes = std::min(sent.size(), sent.find("Thank you"));
  for (std::size_t at = 0; at < out.bytes;) {
    const char c = sent[at];
    if (c == '\033' && at + 1 < out.bytes && sent[at + 1] == '[') {
      // Any byte from '@' to '~' ends a sequence.
      std::size_t end = at + 2;
      while (end < out.bytes && (sent[end] < '@' || sent[end] > '~')) ++end;
      const std::size_t length = std::min(end + 1, out.bytes) - at;
      const char final = end < out.bytes ? sent[end] : 0;
      (final == 'm'                   ? out.colour_bytes
       : final == 'K' || final == 'J' ? out.clear_bytes
                                      : out.cursor_bytes) += length;
      at += length;
      continue;
    }
    (c == '\r' || c == '\n' || c == '\b' ? out.cursor_bytes : out.text_bytes) += 1;
    ++at;
  }
  return out;
}

void BytesPerTypedCharacter(benchmark::State& state) {
  const bool prose = state.range(0) != 0;
  std::string transcript;
  for (int paragraph = 0; paragraph < 4; ++paragraph) {
    for (int line = 0; line < 6; ++line) {
      if (prose) {
        transcript += "hi there, i wanted to ask whether my upload went through before the board went down. ";
      } else {
        transcript += "Well, I think the 3 of us could MEET at 8:30 tomorrow? ";
        transcript += "Sure thing \xe1 typo\b\b\bxt ";
      }
    }
    transcript += "\r";
  }
  for (auto _ : state) {
    // The screen drawn at the start and the closing lines are the same
    // without any typing; what the typing adds is the echo.
    const Sent with = SentBeforeTheThanks(transcript);
    const Sent without = SentBeforeTheThanks("");
    const auto typed = static_cast<double>(transcript.size());
    const auto chat_bytes = static_cast<double>(with.bytes - without.bytes);
    const auto per_char = [&](std::size_t Sent::*kind) {
      return (static_cast<double>(with.*kind) - static_cast<double>(without.*kind)) / typed;
    };
    state.counters["typed"] = typed;
    state.counters["sent"] = chat_bytes;
    // A plain echo sends each typed byte back: one byte per character.
    state.counters["bytes_per_char"] = chat_bytes / typed;
    state.counters["colour_bytes_per_char"] = per_char(&Sent::colour_bytes);
    state.counters["other_bytes_per_char"] = chat_bytes / typed - per_char(&Sent::colour_bytes);
    state.counters["cursor_bytes_per_char"] = per_char(&Sent::cursor_bytes);
    state.counters["clear_bytes_per_char"] = per_char(&Sent::clear_bytes);
    state.counters["text_bytes_per_char"] = per_char(&Sent::text_bytes);
  }
}
BENCHMARK(BytesPerTypedCharacter)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
