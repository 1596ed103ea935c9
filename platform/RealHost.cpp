#include "platform/RealHost.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/DetachedLauncher.h"
#include "platform/MergedKeyboard.h"
#include "platform/PosixProcessRunner.h"
#include "platform/RealClock.h"
#include "platform/RealWaiter.h"
#include "platform/Signals.h"
#include "platform/terminal/PlainTextRenderer.h"
#include "platform/terminal/SysopTerminals.h"
#include "platform/terminal/TerminalCharset.h"
#include "platform/terminal/TerminalDevice.h"

namespace vel::platform {
namespace {

class RefusingConnections final : public Connections {
 public:
  std::unique_ptr<CommPort> Open(const ConnectionRequest&, const Termination&) override { return nullptr; }
};

// Programs that pause with SleepMs (a tune, a countdown, the guard time of a
// modem's "+++") expect the screen to show what they drew before the pause
// and the caller to have what was sent.
class BlockingClock final : public Clock {
 public:
  BlockingClock(Clock& clock, Screen& screen, RealWaiter& waiter)
      : clock_(clock), screen_(screen), waiter_(waiter) {}
  std::int64_t MonotonicMs() const override { return clock_.MonotonicMs(); }
  LocalTime Now() const override { return clock_.Now(); }
  void SleepMs(std::int64_t ms) override {
    // A page's tune is all pauses and looks that do not block: a resize or
    // a stop that came meanwhile is answered before its next note.
    waiter_.AnswerSignals();
    screen_.Flush();
    waiter_.BeforeBlocking();
    clock_.SleepMs(ms);
  }

 private:
  Clock& clock_;
  Screen& screen_;
  RealWaiter& waiter_;
};

class TerminalHost final : public RealHost {
 public:
  TerminalHost(std::unique_ptr<Speaker> speaker, std::unique_ptr<Connections> connections,
               const RealHostOptions& options)
      : kept_scroll_lock_{env_.Get("VELMORA_SCROLL_LOCK").value_or("") == "1"},
        keyboard_(kept_scroll_lock_),
        waiter_(
            real_clock_, keyboard_, termination_,
            [this] {
              terminals_.Resized();
              screen_.Flush();
            },
            [this] { StopWithTerminalGivenBack(); }),
        clock_(real_clock_, screen_, waiter_),
        terminals_(screen_, keyboard_, real_clock_, kept_scroll_lock_, options.sysop_key_stand_ins),
        files_(CurrentDirectory(), env_, termination_),
        speaker_(speaker != nullptr ? std::move(speaker) : std::make_unique<SilentSpeaker>()),
        connections_(connections != nullptr ? std::move(connections)
                                            : std::make_unique<RefusingConnections>()),
        consoles_(options.consoles ? options.consoles(screen_, keyboard_, real_clock_, termination_)
                                   : std::make_unique<NoConsoles>()),
        tone_speaker_(*speaker_, *consoles_),
        own_terminal_(AttachOwnTerminal(options)),
        // A child program runs while the door waits for it: what the door
        // gathered for the caller goes out first.
        processes_(own_terminal_ ? terminals_.handover(*own_terminal_) : nullptr,
                   [this] { waiter_.BeforeBlocking(); }),
        host_{clock_, waiter_,       screen_,    keyboard_,    tone_speaker_, files_,
              env_,   *connections_, processes_, termination_, launcher_,     *consoles_} {
    // Without a terminal a console program's output still goes to standard output.
    if (!own_terminal_) {
      plain_ =
          terminal::PlainTextRenderer::ForStandardOutput(env_, options.stdio_is_callers_line, termination_);
      if (plain_ != nullptr) screen_.AddRenderer(*plain_);
    }
  }

  // The body runs while all members still exist: the tone is stopped and the last drawing is
  // flushed while the plain renderer can still receive it.
  ~TerminalHost() override {
    speaker_->Off();
    screen_.Flush();
    if (plain_ != nullptr) screen_.RemoveRenderer(*plain_);
  }

  Host& host() override { return host_; }

  std::optional<TerminalSize> terminal_size() const override {
    const terminal::TerminalDevice* device = own_terminal_ ? terminals_.device(*own_terminal_) : nullptr;
    if (device == nullptr) return std::nullopt;
    const terminal::TerminalDevice::Size size = device->WindowSize();
    // A terminal that reports 0 for either dimension counts as not telling its size, so a caller
    // never gets half a size.
    if (size.rows <= 0 || size.columns <= 0) return std::nullopt;
    return TerminalSize{size.rows, size.columns};
  }

  TerminalId AttachTerminal(std::unique_ptr<terminal::TerminalDevice> device) override {
    return terminals_.Attach(std::move(device));
  }
  void DetachTerminal(TerminalId id) override {
    if (id != own_terminal_) terminals_.Detach(id);
  }
  bool headless() const override { return terminals_.headless(); }
  bool own_terminal_gone() const override { return own_terminal_ && terminals_.gone(*own_terminal_); }
  PassThroughTerminal* own_pass_through() override {
    return own_terminal_ ? terminals_.pass_through(*own_terminal_) : nullptr;
  }

  void TellStandardError(std::string_view text) override {
    struct stat error {};
    if (fstat(STDERR_FILENO, &error) != 0 || S_ISSOCK(error.st_mode)) return;
    const auto same_as = [&error](int fd) {
      struct stat other {};
      return fd >= 0 && fstat(fd, &other) == 0 && other.st_dev == error.st_dev &&
             other.st_ino == error.st_ino;
    };
    if (same_as(STDOUT_FILENO)) return;
    const terminal::TerminalDevice* device = own_terminal_ ? terminals_.device(*own_terminal_) : nullptr;
    if (device != nullptr && same_as(device->output_fd())) return;
    terminal::WriteAllOrGiveUp(STDERR_FILENO, text, termination_);
  }

 private:
  // A stop (a shell's job control) finds the terminal as the shell left it,
  // as a child program does, and the screen is drawn afresh on continuing.
  void StopWithTerminalGivenBack() {
    TerminalHandover* const own = own_terminal_ ? terminals_.handover(*own_terminal_) : nullptr;
    waiter_.BeforeBlocking();
    if (own != nullptr) GiveTerminalBack([own] { own->Release(); });
    StopUntilContinued();
    if (own != nullptr) own->Reclaim();
  }

  std::optional<TerminalId> AttachOwnTerminal(const RealHostOptions& options) {
    auto device = terminal::TerminalDevice::Find(env_, options.stdio_is_callers_line, termination_);
    if (device == nullptr) return std::nullopt;
    std::function<void()> on_gone;
    if (options.own_terminal_end_is_hang_up) on_gone = RequestTermination;
    return terminals_.Attach(std::move(device), std::move(on_gone));
  }

  ProcessEnvironment env_;
  RealClock real_clock_;
  Screen screen_;
  SignalTermination termination_;
  KeptScrollLock kept_scroll_lock_;
  MergedKeyboard keyboard_;
  RealWaiter waiter_;
  BlockingClock clock_;
  terminal::SysopTerminals terminals_;
  FileSystem files_;
  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<Connections> connections_;
  std::unique_ptr<ConsoleService> consoles_;
  ConsoleToneSpeaker tone_speaker_;
  std::optional<TerminalId> own_terminal_;
  PosixProcessRunner processes_;
  DetachedLauncher launcher_;
  std::unique_ptr<terminal::PlainTextRenderer> plain_;
  Host host_;
};

}  // namespace

std::unique_ptr<RealHost> MakeRealHost(std::unique_ptr<Speaker> speaker,
                                       std::unique_ptr<Connections> connections,
                                       const RealHostOptions& options) {
  InstallTerminationHandlers();
  terminal::SetTerminalLocale(ProcessEnvironment());
  return std::make_unique<TerminalHost>(std::move(speaker), std::move(connections), options);
}

}  // namespace vel::platform
