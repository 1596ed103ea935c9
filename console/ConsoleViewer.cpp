/*
 * Carries a console from its command line to the end of its session with a door. RunConsole
 * settles the socket directory, then lists the nodes, hands over to the watch, or connects through
 * GreetedDoor and stays in ViewAttached. There each Pump first draws the frames that have come,
 * then sends the keys that wait, and the loop sleeps until a key, a frame or the time limit.
 * Frames and keys share the flags detached_ and door_gone_, and either one ends the loop.
 */
#include "console/ConsoleViewer.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>

#include "common/LocalKeyWait.h"
#include "common/SiteSettings.h"
#include "console/WatchConsole.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "platform/terminal/TerminalText.h"
#include "sysop_console/ConsoleSession.h"

namespace vel::console {
namespace {

using sysop_console::ConsoleClient;
using sysop_console::FrameType;

// Limits the wait for a door's first frame. A listing asks its nodes one after another, so three
// silent doors can hold it up for about six seconds.
constexpr int kHelloTimeoutMs = 2000;
constexpr std::int64_t kIdleWaitMs = 60'000;
constexpr std::int64_t kBellSpacingMs = 1000;

// Callers can append a file name directly: "/opt/vel" becomes "/opt/vel/", and a path that ends in
// either kind of slash stays as it is. Without VEL the result is empty, not "/", which would point
// at the root.
std::string ConfigDirectory(const platform::Environment& env) {
  auto dir = env.Get("VEL").value_or("");
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

std::optional<int> ParseNode(const std::string& text) {
  int node = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), node);
  // The whole text must be the number: "12" gives 12, while "12x" stops early and an empty text,
  // "-1" or a number too large for an int is refused as well. Node 0 passes.
  if (error != std::errc() || end != text.data() + text.size() || node < 0) return std::nullopt;
  return node;
}

// A console that finds no door says where it looked, as a full path, and
// how that place is chosen, so the SysOp can give it the door's settings.
std::string FullPath(const platform::FileSystem& files, const std::string& path) {
  if (std::filesystem::path(path).is_absolute()) return path;
  std::string full = files.current_dir();
  if (!full.ends_with('/')) full += '/';
  return full + path;
}

constexpr std::string_view kUsage = "Usage: velmora-console [--list | --watch | NODE]\n";
constexpr std::string_view kNeedsTerminal =
    "velmora-console needs a terminal as its standard input and output (over SSH: ssh -t)\n";

// In a directory anyone may write to, the sockets are in each user's own
// subdirectory: a SysOp who finds no door there is told why.
std::string SharedDirectoryNote(const platform::FileSystem& files,
                                const platform::console_socket::SocketPlace& place) {
  if (!place.shared) return "";
  const std::string own = FullPath(files, place.directory);
  // Cuts at the last slash, so "/tmp/own" gives "/tmp". This needs a directory without a trailing
  // slash.
  const std::string shared = own.substr(0, own.rfind('/'));
  return shared +
         " may be written by anyone, so each user's doors and consoles use their own\n"
         "subdirectory of it (here " +
         own +
         "). A door run by another user\n"
         "cannot be reached from here, and a socket directly in " +
         shared + " is not trusted.\n";
}

std::string ListNodes(const platform::FileSystem& files, const platform::console_socket::SocketPlace& place,
                      const platform::Termination& termination) {
  std::string out;
  const std::string& directory = place.directory;
  const auto nodes = platform::console_socket::ConsoleNodes(directory);
  if (nodes.empty())
    return "No running door has a console socket in " + FullPath(files, directory) + "\n" +
           SharedDirectoryNote(files, place) + platform::console_socket::WhereConsolesLook();
  for (const int node : nodes) {
    out += "Node " + std::to_string(node) + ": ";
    std::string refusal;
    auto door = ConsoleClient::Connect(platform::console_socket::ConsoleSocketPath(directory, node),
                                       termination, &refusal);
    if (!door) {
      // An empty refusal means that nothing took the connection; otherwise it holds the reason,
      // which is shown in place of the node's state.
      out += refusal.empty() ? "not running (a socket left behind)\n" : refusal + "\n";
      continue;
    }
    // Asks with kQuery where a session sends kAttach. The connection lasts for this turn of the
    // loop only, as door is destroyed at its end.
    door->Send(FrameType::kQuery, sysop_console::EncodeVersion());
    const auto frame = door->WaitFrame(kHelloTimeoutMs);
    // Only the first frame counts: silence, a frame of another type and a Hello that cannot be
    // decoded all end as "no answer".
    const auto hello =
        frame && frame->type == FrameType::kHello ? sysop_console::DecodeHello(frame->payload) : std::nullopt;
    if (!hello) {
      out += "no answer\n";
      continue;
    }
    // The door keeps names in code page 437; a listing is UTF-8 text, and
    // a name chosen with escape sequences in it shows them as glyphs.
    const auto& name = hello->caller_name;
    out += name.empty() ? "no caller yet" : platform::terminal::Cp437TerminalText(name);
    if (hello->page_waiting) out += ", paging the SysOp";
    if (hello->shell_running) out += ", the SysOp in a shell";
    out += "\n";
  }
  return out;
}

}  // namespace

ConsoleViewer::ConsoleViewer(platform::Host& host, ConsoleClient& door,
                             platform::PassThroughTerminal* terminal)
    : host_(host), door_(door) {
  // Without a terminal pass_through_ stays null, and TellTerminal and the kShellStart frame then
  // do nothing.
  if (terminal != nullptr)
    pass_through_ = std::make_unique<sysop_console::ConsolePassThrough>(*terminal, door, host.termination);
}

void ConsoleViewer::TellTerminal() {
  if (pass_through_) pass_through_->TellSize();
}

bool ConsoleViewer::Pump(std::optional<platform::KeyEvent> typed) {
  // A lost connection does not return at once: the frames already received are still applied and
  // flushed, so the door's last output is seen. Only then does the pass end, before any key is
  // sent.
  if (!door_.Poll()) door_gone_ = true;
  while (auto frame = door_.Next()) Apply(*frame);
  host_.screen.Flush();
  if (door_gone_) return false;
  // Repeated on every pass, since the terminal's size may change during a session.
  TellTerminal();
  TakeKeys(typed);
  return !detached_ && !door_gone_;
}

void ConsoleViewer::Apply(const sysop_console::Frame& frame) {
  const auto& p = frame.payload;
  auto& screen = host_.screen;
  switch (frame.type) {
    case FrameType::kHello:
      // A payload that does not decode leaves the former hello_ in force; the other frame types
      // likewise skip what they cannot decode.
      if (auto hello = sysop_console::DecodeHello(p)) hello_ = *hello;
      if (hello_.has_keyboard) taking_keyboard_ = false;
      return;
    case FrameType::kCells:
      if (const auto run = sysop_console::DecodeCells(p)) {
        // A run goes rightwards from its column on one row: three cells from column 10 fill 10, 11
        // and 12.
        int x = run->column;
        for (const platform::Cell cell : run->cells) screen.Put(x++, run->row, cell);
      }
      return;
    case FrameType::kCursor:
      if (const auto cursor = sysop_console::DecodeCursor(p)) {
        // The window is set back to the whole screen first, so that the door's position counts
        // from the screen's own corner.
        screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
        screen.GotoXY(cursor->x, cursor->y);
        screen.SetCursorVisible(cursor->visible);
        screen.SetBlink(cursor->blink);
      }
      return;
    case FrameType::kTone: {
      const auto tone = sysop_console::DecodeTone(p);
      if (!tone) return;
      if (const int hz = *tone; hz > 0) {
        // Sounded before bell_for_tones_ is tested: should this call reach the no-sound handler,
        // the same tone can already ring the bell.
        host_.speaker.Tone(hz);
        const std::int64_t now_ms = host_.clock.MonotonicMs();
        // After a bell at 5000 ms a tone at 5400 stays silent and one at 6000 rings. rang_ lets
        // the first tone ring even if the clock still reads less than a second.
        if (bell_for_tones_ && (!rang_ || now_ms - last_bell_ms_ >= kBellSpacingMs)) {
          screen.Write(static_cast<std::uint8_t>(7));
          rang_ = true;
          last_bell_ms_ = now_ms;
        }
      } else {
        host_.speaker.Off();
      }
      return;
    }
    case FrameType::kBell:
      screen.Write(static_cast<std::uint8_t>(7));
      return;
    case FrameType::kShellStart: {
      if (!pass_through_) return;
      // What was drawn so far must reach the terminal before the program's own output takes it
      // over.
      host_.screen.Flush();
      const std::string_view announcement(reinterpret_cast<const char*>(p.data()), p.size());
      // Holds this pass until the program ends, the SysOp detaches or the door goes. Frames handed
      // back meanwhile come through Apply again, so it must stand being called from within itself.
      switch (pass_through_->Run(announcement, [this](const sysop_console::Frame& f) { Apply(f); })) {
        case sysop_console::ConsolePassThrough::End::kProgramEnded:
          break;
        case sysop_console::ConsolePassThrough::End::kDetached:
          // Only noted here; TakeKeys, later in the same pass, sends the kDetach.
          detached_ = true;
          break;
        case sysop_console::ConsolePassThrough::End::kDoorGone:
          door_gone_ = true;
          break;
      }
      return;
    }
    default:
      return;
  }
}

void ConsoleViewer::TakeKeys(std::optional<platform::KeyEvent> typed) {
  std::vector<std::uint8_t> keys;
  for (std::optional<platform::KeyEvent> key = typed ? typed : host_.keyboard.TakeKeyEvent(); key;
       key = host_.keyboard.TakeKeyEvent()) {
    // An extended key is the prefix's as a whole: after Ctrl-] it is dropped.
    const auto action = prefix_.Take(key->extended ? 0 : key->code);
    if (action == sysop_console::ConsolePrefix::Action::kDetach) {
      // Keys before the prefix are still sent below, and later ones stay unread: of a, b, Ctrl-]
      // d, c the door gets a and b, then kDetach.
      detached_ = true;
      break;
    }
    if (action == sysop_console::ConsolePrefix::Action::kTakeKeyboard) {
      // Sent at once while keys are gathered into one frame, so the door learns of the takeover
      // before it gets any key of this batch.
      door_.Send(FrameType::kTakeKeyboard);
      taking_keyboard_ = true;
    }
    if (action != sysop_console::ConsolePrefix::Action::kSend) continue;
    // The door's keys are the BIOS's: 0 before the scan code of an extended one.
    if (key->extended) keys.push_back(0);
    // F1 goes out as the two bytes 0 and 59, a capital A as the single byte 65.
    keys.push_back(key->code);
  }
  if (!keys.empty()) {
    // The door drops the keys of a console that only watches: its bell says so.
    if (!hello_.has_keyboard && !taking_keyboard_) host_.screen.Write(static_cast<std::uint8_t>(7));
    if (!door_.Send(FrameType::kKeys, keys)) door_gone_ = true;
  }
  // Only a change is sent. scroll_lock_ starts false, so a lock that is off at the start sends
  // nothing.
  if (const bool lock = host_.keyboard.ScrollLock(); lock != scroll_lock_) {
    scroll_lock_ = lock;
    door_.Send(FrameType::kScrollLock, sysop_console::EncodeByte(lock ? 1 : 0));
  }
  if (detached_) door_.Send(FrameType::kDetach);
}

// Each null return sets message first, and a returned door has had its greeting read but is not
// attached yet.
std::unique_ptr<ConsoleClient> GreetedDoor(platform::Host& host,
                                           const platform::console_socket::SocketPlace& place, int node,
                                           std::string& message) {
  const std::string path = platform::console_socket::ConsoleSocketPath(place.directory, node);
  std::string refusal;
  auto door = ConsoleClient::Connect(path, host.termination, &refusal);
  if (!door && !refusal.empty()) {
    message = refusal + "\n";
    return nullptr;
  }
  if (!door) {
    message = "No door is running on node " + std::to_string(node) + " (" + FullPath(host.files, path) +
              ")\n" + SharedDirectoryNote(host.files, place) + platform::console_socket::WhereConsolesLook();
    return nullptr;
  }
  // Nothing is sent before this wait: the door has to greet first.
  const auto first = door->WaitFrame(kHelloTimeoutMs);
  const auto hello =
      first && first->type == FrameType::kHello ? sysop_console::DecodeHello(first->payload) : std::nullopt;
  // Tested ahead of hello, so that silence is told apart from a door that answers in a form this
  // console cannot use.
  if (!first) {
    message = "The door on node " + std::to_string(node) + " did not greet this console (it serves " +
              std::to_string(sysop_console::ConsoleSession::kMaxConsoles) + " at a time); try again\n";
    return nullptr;
  }
  if (!hello || hello->version != sysop_console::kConsoleProtocolVersion) {
    message = AnotherProtocol(node) + "\n";
    return nullptr;
  }
  return door;
}

std::string AnotherProtocol(int node) {
  return "The door on node " + std::to_string(node) + " speaks another console protocol";
}

bool ViewAttached(platform::Host& host, platform::PassThroughTerminal& terminal, ConsoleClient& door,
                  bool& cannot_sound) {
  door.Send(FrameType::kAttach, sysop_console::EncodeVersion());
  ConsoleViewer viewer(host, door, &terminal);
  // The caller keeps cannot_sound between sessions, so a later one rings the bell from its first
  // tone.
  if (cannot_sound) viewer.RingBellForTones();
  host.speaker.SetNoSoundHandler([&viewer, &cannot_sound](std::string_view) {
    cannot_sound = true;
    viewer.RingBellForTones();
  });
  viewer.TellTerminal();
  host.waiter.Watch(door);
  LocalKeyWait keys(host.keyboard, host.waiter);
  std::optional<platform::KeyEvent> typed;
  // The first pass runs before any wait, with no key, so frames already here are drawn at once.
  while (viewer.Pump(typed)) {
    if (host.termination.Requested()) break;
    typed = keys.Next(kIdleWaitMs);
  }
  // The session may end between a tone's start and its stop, which would leave it sounding.
  host.speaker.Off();
  // The handler set above refers to viewer, which ends with this function; this one touches only
  // the caller's flag.
  host.speaker.SetNoSoundHandler([&cannot_sound](std::string_view) { cannot_sound = true; });
  host.waiter.Unwatch(door);
  return viewer.door_gone();
}

int RunConsole(platform::Host& host, platform::PassThroughTerminal* terminal,
               const std::vector<std::string>& args, std::string& message) {
  // The door's own choice of place, from the same settings file.
  const std::string config_dir = ConfigDirectory(host.env);
  const SiteSettings settings = ReadSiteSettings(host.files, host.env, config_dir);
  const std::string configured = platform::console_socket::ConsoleDirectory(
      host.env, config_dir, settings.consoleDirectory.value_or(""));
  // Looked for ahead of the other arguments, because the way the directory is found depends on it.
  const bool watch = std::find_if(args.begin(), args.end(), [](const std::string& arg) {
                       return arg == "--watch" || arg == "-w";
                     }) != args.end();
  // A watch waits for the first door: it makes the directory as the door
  // would, so that it can be told when a socket appears there.
  const platform::console_socket::SocketPlace place =
      watch ? platform::console_socket::PrepareSocketDirectory(configured)
            : platform::console_socket::FindSocketDirectory(configured);
  if (!place.refusal.empty()) {
    // Whoever may write there could have put a false door in place.
    message = place.refusal + ", so velmora-console trusts no door socket there\n" +
              platform::console_socket::WhereConsolesLook();
    return 1;
  }
  std::optional<int> node;
  // Arguments are taken in order: "3 4" chooses node 4, "3 --list" lists, and "--watch 3" gives
  // the usage and exit code 2.
  for (const auto& arg : args) {
    if (arg == "--list" || arg == "-l") {
      message = ListNodes(host.files, place, host.termination);
      return 0;
    }
    if (arg == "--watch" || arg == "-w") continue;
    node = ParseNode(arg);
    if (!node || watch) {
      message = std::string(kUsage);
      return 2;
    }
  }
  if (watch) {
    if (terminal == nullptr) {
      message = std::string(kNeedsTerminal);
      return 1;
    }
    return RunWatch(host, *terminal, place, message);
  }
  if (!node) {
    const auto nodes = platform::console_socket::ConsoleNodes(place.directory);
    // With only node 4 running the choice is 4; with none, or with 2 and 5, it is 1.
    node = nodes.size() == 1 ? nodes.front() : 1;
  }
  auto door = GreetedDoor(host, place, *node, message);
  if (!door) return 1;
  if (terminal == nullptr) {
    // Attached, it would sit unseen: nothing here shows the screen or reads keys.
    message = std::string(kNeedsTerminal);
    return 1;
  }
  bool cannot_sound = false;
  // Comes after every check that can fail, so those messages do not follow a cleared screen.
  host.screen.BeginFullScreen();
  const bool door_gone = ViewAttached(host, *terminal, *door, cannot_sound);
  message = door_gone ? "The door on node " + std::to_string(*node) + " has ended\n"
                      : "Detached from node " + std::to_string(*node) + "; the door goes on\n";
  return 0;
}

}  // namespace vel::console
