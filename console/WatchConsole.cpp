#include "console/WatchConsole.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "common/LocalKeyWait.h"
#include "console/ConsoleViewer.h"
#include "console/NodeWatch.h"
#include "console/WatchScreen.h"
#include "platform/DirectoryWatch.h"
#include "sysop_console/ConsoleClient.h"

namespace vel::console {
namespace {

namespace socket = platform::console_socket;
using sysop_console::ConsoleClient;
using sysop_console::FrameType;

// Nothing to wait for but the SysOp and the doors: a day is as good as no limit.
constexpr std::int64_t kIdleWaitMs = 24LL * 60 * 60 * 1000;
// A socket that has just appeared may not listen yet (a door binds, then
// listens); one that refuses is tried again this often, this many times,
// after each change of the directory, and then left until the next.
constexpr std::int64_t kRetryMs = 200;
constexpr int kRetries = 10;
constexpr int kRingHz = 880;
constexpr std::int64_t kRingMs = 400;
constexpr std::size_t kMostDigits = 5;

class Watcher {
 public:
  Watcher(platform::Host& host, platform::PassThroughTerminal& terminal, const socket::SocketPlace& place,
          std::unique_ptr<platform::DirectoryWatch> directory)
      : host_(host),
        terminal_(terminal),
        place_(place),
        directory_(std::move(directory)),
        keys_(host.keyboard, host.waiter) {
    host_.speaker.SetNoSoundHandler([this](std::string_view) { cannot_sound_ = true; });
  }
  ~Watcher() {
    host_.speaker.SetNoSoundHandler(nullptr);
    UnwatchAll();
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  void Run() {
    host_.screen.BeginFullScreen();
    WatchAll();
    Rescan();
    std::optional<platform::KeyEvent> typed;
    for (;;) {
      if (host_.termination.Requested()) break;
      if (directory_->TakeChanges()) {
        if (directory_->ended() && !WatchAgain()) break;
        retries_.clear();
        Rescan();
      }
      const std::int64_t now_ms = host_.clock.MonotonicMs();
      if (retry_at_ms_ && now_ms >= *retry_at_ms_) Rescan();
      Pump();
      if (model_.TakeRing()) Ring(now_ms);
      if (ring_off_at_ms_ && now_ms >= *ring_off_at_ms_) {
        ring_off_at_ms_.reset();
        host_.speaker.Off();
      }
      if (!TakeKeys(typed)) break;
      if (model_.TakeChanged() || redraw_) {
        redraw_ = false;
        DrawWatch(host_.screen, model_, typed_);
        if (!note_.empty()) host_.screen.PutText(2, 23, note_.substr(0, platform::kScreenWidth - 2), 0x0C);
      }
      host_.screen.Flush();
      typed = keys_.Next(WaitMs());
    }
    host_.speaker.Off();
  }

  // Why the watch ended without the SysOp (the directory could not be watched again).
  const std::string& problem() const { return problem_; }

 private:
  struct Door {
    // Null for a node shown with a problem: it is not connected again until
    // its socket goes.
    std::unique_ptr<ConsoleClient> client;
  };

  // The console directory was removed or moved away: it is made again, as
  // the next door would make it, and watched anew.
  bool WatchAgain() {
    host_.waiter.Unwatch(*directory_);
    const socket::SocketPlace again = socket::PrepareSocketDirectory(place_.directory);
    std::unique_ptr<platform::DirectoryWatch> watch =
        again.refusal.empty() ? platform::WatchDirectory(place_.directory, host_.termination, problem_)
                              : nullptr;
    if (!again.refusal.empty()) problem_ = again.refusal;
    if (!watch) return false;
    directory_ = std::move(watch);
    host_.waiter.Watch(*directory_);
    return true;
  }

  // The directory's sockets against the connections: a node whose socket
  // has gone leaves, a new socket is connected to.
  void Rescan() {
    retry_at_ms_.reset();
    const std::vector<int> nodes = socket::ConsoleNodes(place_.directory);
    for (auto it = doors_.begin(); it != doors_.end();) {
      if (std::binary_search(nodes.begin(), nodes.end(), it->first)) {
        ++it;
        continue;
      }
      model_.Gone(it->first);
      if (it->second.client) host_.waiter.Unwatch(*it->second.client);
      it = doors_.erase(it);
    }
    for (const int node : nodes) {
      if (!doors_.contains(node)) Connect(node);
    }
  }

  void Connect(int node) {
    std::string refusal;
    auto client = ConsoleClient::Connect(socket::ConsoleSocketPath(place_.directory, node), host_.termination,
                                         &refusal);
    if (!client && !refusal.empty()) {
      model_.Problem(node, "not watched: the socket is another user's");
      doors_[node] = Door{};
      return;
    }
    if (!client || !client->Send(FrameType::kWatch, sysop_console::EncodeVersion())) {
      int& left = retries_.try_emplace(node, kRetries).first->second;
      if (left > 0 && --left > 0) retry_at_ms_ = host_.clock.MonotonicMs() + kRetryMs;
      return;
    }
    retries_.erase(node);
    host_.waiter.Watch(*client);
    doors_[node] = Door{std::move(client)};
  }

  // What every door has sent.
  void Pump() {
    bool rescan = false;
    for (auto it = doors_.begin(); it != doors_.end();) {
      ConsoleClient* client = it->second.client.get();
      if (client == nullptr) {
        ++it;
        continue;
      }
      const bool there = client->Poll();
      while (auto frame = client->Next()) Apply(it->first, *frame);
      if (there) {
        ++it;
        continue;
      }
      host_.waiter.Unwatch(*client);
      const WatchedNode* shown = model_.Find(it->first);
      if (shown != nullptr && !shown->problem.empty()) {
        it->second.client.reset();
        ++it;
        continue;
      }
      // The door has ended; a later one on the node may already be there.
      model_.Gone(it->first);
      it = doors_.erase(it);
      rescan = true;
    }
    if (rescan) Rescan();
  }

  void Apply(int node, const sysop_console::Frame& frame) {
    if (frame.type == FrameType::kHello) {
      const auto hello = sysop_console::DecodeHello(frame.payload);
      if (!hello || hello->version != sysop_console::kConsoleProtocolVersion) {
        model_.Problem(node, AnotherProtocol(node));
        return;
      }
      model_.Hello(node, *hello);
    } else if (frame.type == FrameType::kStatus) {
      if (const auto status = sysop_console::DecodeStatus(frame.payload)) model_.Status(node, *status);
    }
  }

  // typed (the key the wait brought) and every key that waits; false once
  // the SysOp quits.
  bool TakeKeys(std::optional<platform::KeyEvent> typed) {
    for (std::optional<platform::KeyEvent> event = typed ? typed : host_.keyboard.TakeKeyEvent(); event;
         event = host_.keyboard.TakeKeyEvent()) {
      if (event->extended) continue;  // an extended key means nothing here
      const std::uint8_t key = event->code;
      if (key == platform::key::kEnter) {
        Choose();
      } else if (key >= '0' && key <= '9') {
        if (typed_.size() < kMostDigits) typed_ += static_cast<char>(key);
        if (OnlyNodeStartingWithTyped()) Choose();
      } else if (key == platform::key::kBackspace || key == platform::key::kDelete) {
        if (!typed_.empty()) typed_.pop_back();
      } else if (key == platform::key::kEscape) {
        if (typed_.empty()) return false;
        typed_.clear();
      } else if (key == 'q' || key == 'Q') {
        return false;
      }
      redraw_ = true;
    }
    return true;
  }

  // The typed number names a node, and no other node's number starts with it.
  bool OnlyNodeStartingWithTyped() const {
    int starting = 0;
    bool named = false;
    for (const WatchedNode& node : model_.nodes()) {
      const std::string number = std::to_string(node.node);
      if (!number.starts_with(typed_)) continue;
      ++starting;
      named = named || number == typed_;
    }
    return named && starting == 1;
  }

  // Enter, or a whole node number: the typed node, else the marked one,
  // else the only one.
  void Choose() {
    std::optional<int> node;
    if (!typed_.empty()) {
      node = std::stoi(typed_);
    } else if (model_.marked()) {
      node = model_.marked();
    } else if (model_.nodes().size() == 1) {
      node = model_.nodes().front().node;
    }
    typed_.clear();
    const WatchedNode* shown = node ? model_.Find(*node) : nullptr;
    if (shown == nullptr || !shown->problem.empty()) {
      host_.screen.Write(static_cast<std::uint8_t>(platform::key::kBell));
      return;
    }
    AttachTo(*node);
  }

  void AttachTo(int node) {
    note_.clear();
    UnwatchAll();
    std::string why;
    if (auto door = GreetedDoor(host_, place_, node, why)) {
      model_.Attached(node);
      ViewAttached(host_, terminal_, *door, cannot_sound_);
      host_.screen.SetCursorVisible(true);
    } else {
      note_ = why.substr(0, why.find('\n'));
    }
    WatchAll();
    redraw_ = true;
  }

  // The terminal's bell always (the SysOp may be in another window, or
  // have chosen no sound for the door's tones), and a tone where one sounds.
  void Ring(std::int64_t now_ms) {
    host_.screen.Write(static_cast<std::uint8_t>(platform::key::kBell));
    host_.speaker.Tone(kRingHz);
    ring_off_at_ms_ = now_ms + kRingMs;
  }

  std::int64_t WaitMs() const {
    std::optional<std::int64_t> until;
    for (const auto& at : {retry_at_ms_, ring_off_at_ms_}) {
      if (at && (!until || *at < *until)) until = at;
    }
    if (!until) return kIdleWaitMs;
    return std::max<std::int64_t>(*until - host_.clock.MonotonicMs(), 0);
  }

  void WatchAll() {
    host_.waiter.Watch(*directory_);
    for (auto& [node, door] : doors_) {
      if (door.client) host_.waiter.Watch(*door.client);
    }
  }
  // While attached, only the attached door is watched: the others' frames
  // wait in their sockets until the watch is back.
  void UnwatchAll() {
    host_.waiter.Unwatch(*directory_);
    for (auto& [node, door] : doors_) {
      if (door.client) host_.waiter.Unwatch(*door.client);
    }
  }

  platform::Host& host_;
  platform::PassThroughTerminal& terminal_;
  const socket::SocketPlace& place_;
  std::unique_ptr<platform::DirectoryWatch> directory_;
  LocalKeyWait keys_;
  NodeWatch model_;
  std::map<int, Door> doors_;
  std::map<int, int> retries_;  // tries left for a socket that did not answer
  std::optional<std::int64_t> retry_at_ms_;
  std::optional<std::int64_t> ring_off_at_ms_;
  bool cannot_sound_ = false;
  bool redraw_ = true;
  std::string typed_;
  std::string note_;  // why the last attach did not happen
  std::string problem_;
};

}  // namespace

int RunWatch(platform::Host& host, platform::PassThroughTerminal& terminal, const socket::SocketPlace& place,
             std::string& message) {
  std::string why;
  auto directory = platform::WatchDirectory(place.directory, host.termination, why);
  if (!directory) {
    message = why + "\n";
    return 1;
  }
  Watcher watcher(host, terminal, place, std::move(directory));
  watcher.Run();
  if (watcher.problem().empty()) return 0;
  message = watcher.problem() + "\n";
  return 1;
}

}  // namespace vel::console
