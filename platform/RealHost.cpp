#include "platform/RealHost.h"

#include <clocale>
#include <filesystem>

#include "platform/PosixProcessRunner.h"
#include "platform/RealClock.h"
#include "platform/RealWaiter.h"
#include "platform/Signals.h"
#include "platform/terminal/TerminalDevice.h"
#include "platform/terminal/PlainTextRenderer.h"
#include "platform/terminal/TerminalKeyboard.h"
#include "platform/terminal/TerminalRenderer.h"

namespace vel::platform {
namespace {

class RefusingConnections final : public Connections {
 public:
  std::unique_ptr<CommPort> Open(const ConnectionRequest&) override { return nullptr; }
};

// Programs that pause with SleepMs (a tune, a countdown) expect the screen
// to show what they drew before the pause.
class ScreenShowingClock final : public Clock {
 public:
  ScreenShowingClock(Clock& clock, Screen& screen) : clock_(clock), screen_(screen) {}
  std::int64_t MonotonicMs() const override { return clock_.MonotonicMs(); }
  LocalTime Now() const override { return clock_.Now(); }
  void SleepMs(std::int64_t ms) override {
    screen_.Flush();
    clock_.SleepMs(ms);
  }

 private:
  Clock& clock_;
  Screen& screen_;
};

std::string CurrentDirectory() {
  std::error_code error;
  const auto path = std::filesystem::current_path(error);
  return error ? std::string(".") : path.string();
}

class TerminalHost final : public RealHost {
 public:
  TerminalHost(std::unique_ptr<Speaker> speaker, std::unique_ptr<Connections> connections,
               const RealHostOptions& options)
      : clock_(real_clock_, screen_),
        device_(terminal::TerminalDevice::Find(env_, options.stdio_is_callers_line)),
        renderer_(device_ != nullptr ? std::make_unique<terminal::TerminalRenderer>(*device_, screen_) : nullptr),
        // Without a terminal a console program's output still goes to standard output.
        plain_(device_ == nullptr
                   ? terminal::PlainTextRenderer::ForStandardOutput(env_, options.stdio_is_callers_line)
                   : nullptr),
        keyboard_(device_.get(), real_clock_, env_, options.sysop_key_stand_ins, [this] { screen_.Flush(); }),
        waiter_(real_clock_, keyboard_),
        files_(CurrentDirectory(), env_),
        speaker_(speaker != nullptr ? std::move(speaker) : std::make_unique<SilentSpeaker>()),
        connections_(connections != nullptr ? std::move(connections) : std::make_unique<RefusingConnections>()),
        processes_(renderer_.get()),
        host_{clock_, waiter_, screen_, keyboard_, *speaker_, files_, env_, *connections_, processes_} {
    if (renderer_ != nullptr) {
      screen_.set_renderer(renderer_.get());
    } else {
      screen_.set_renderer(plain_.get());
    }
  }

  ~TerminalHost() override {
    speaker_->Off();
    screen_.Flush();
    screen_.set_renderer(nullptr);
    renderer_.reset();
    plain_.reset();
  }

  Host& host() override { return host_; }

  std::optional<TerminalSize> terminal_size() const override {
    if (device_ == nullptr) return std::nullopt;
    const terminal::TerminalDevice::Size size = device_->WindowSize();
    if (size.rows <= 0 || size.columns <= 0) return std::nullopt;
    return TerminalSize{size.rows, size.columns};
  }

 private:
  ProcessEnvironment env_;
  RealClock real_clock_;
  Screen screen_;
  ScreenShowingClock clock_;
  std::unique_ptr<terminal::TerminalDevice> device_;
  std::unique_ptr<terminal::TerminalRenderer> renderer_;
  std::unique_ptr<terminal::PlainTextRenderer> plain_;
  terminal::TerminalKeyboard keyboard_;
  RealWaiter waiter_;
  FileSystem files_;
  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<Connections> connections_;
  PosixProcessRunner processes_;
  Host host_;
};

}  // namespace

std::unique_ptr<RealHost> MakeRealHost(std::unique_ptr<Speaker> speaker, std::unique_ptr<Connections> connections,
                                       const RealHostOptions& options) {
  InstallTerminationHandlers();
  // The terminal's character set comes from the locale (UTF-8 or not).
  std::setlocale(LC_CTYPE, "");
  return std::make_unique<TerminalHost>(std::move(speaker), std::move(connections), options);
}

}  // namespace vel::platform
