// MakeRealHost on Windows, for the programs built there (the door, VelConv,
// VelPlay, VelConf): the real clock, the console's text, full screen and
// keys, the one wait, files from the current directory, the process
// environment, child programs by CreateProcessW on the console lent to
// them, Ctrl-C, Ctrl-Break and a closed window as the termination. No
// SysOp's console or detached program is offered yet: each refuses as a
// missing one does on DOS.

#include <windows.h>

#include <algorithm>

#include "platform/MergedKeyboard.h"
#include "platform/PassThroughTerminal.h"
#include "platform/RealClock.h"
#include "platform/RealHost.h"
#include "platform/terminal/Cp437.h"
#include "platform/terminal/PlainTextRenderer.h"
#include "platform/win32/Win32Console.h"
#include "platform/win32/Win32ConsoleScreen.h"
#include "platform/win32/Win32ProcessRunner.h"
#include "platform/win32/Win32Waiter.h"

namespace vel::platform {
namespace {

class RefusingConnections final : public Connections {
 public:
  std::unique_ptr<CommPort> Open(const ConnectionRequest&, const Termination&) override { return nullptr; }
};

// The console lent to a child program: its own buffer shown, its keys and
// modes and Ctrl-C the child's, and the door's screen back afterwards.
class ConsoleLending final : public win32::ConsoleHandover {
 public:
  ConsoleLending(win32::StandardInputKeyboard& keyboard, win32::ConsoleScreenRenderer* grid, Screen& screen)
      : keyboard_(keyboard), grid_(grid), screen_(screen) {}
  void Release() override {
    screen_.Flush();
    if (grid_ != nullptr) grid_->Lend();
    keyboard_.Lend();
    win32::ConsoleTermination::LendKeys(true);
  }
  void Reclaim() override {
    win32::ConsoleTermination::LendKeys(false);
    keyboard_.TakeBack();
    if (grid_ != nullptr) grid_->TakeBack();
  }
  void Announce(std::string_view text) override {
    std::wstring glyphs;
    for (const char c : text)
      glyphs += static_cast<wchar_t>(terminal::Cp437Glyph(static_cast<std::uint8_t>(c)));
    glyphs += L"\r\n";
    DWORD written = 0;
    ::WriteConsoleW(::GetStdHandle(STD_OUTPUT_HANDLE), glyphs.data(), static_cast<DWORD>(glyphs.size()),
                    &written, nullptr);
  }

 private:
  win32::StandardInputKeyboard& keyboard_;
  win32::ConsoleScreenRenderer* grid_;
  Screen& screen_;
};

class RefusingLauncher final : public ProgramLauncher {
 public:
  bool Launch(const std::vector<std::string>&) override { return false; }
};

// velmora-console's console as the terminal a door could run a program on:
// it tells no size, so no door starts one for it (the door shows its note
// instead); Windows has no pseudo-terminal of the door's to show here.
class NoProgramTerminal final : public PassThroughTerminal {
 public:
  void ReleaseRaw() override {}
  void Reclaim() override {}
  void Announce(std::string_view) override {}
  void WriteRaw(std::string_view) override {}
  int input_fd() const override { return -1; }
  TerminalSize size() const override { return {}; }
  std::string term() const override { return ""; }
};

// A pause first shows what the program drew before it, and the caller gets
// what was sent.
class ShowingClock final : public Clock {
 public:
  ShowingClock(Screen& screen, win32::Win32Waiter& waiter) : screen_(screen), waiter_(waiter) {}
  std::int64_t MonotonicMs() const override { return clock_.MonotonicMs(); }
  LocalTime Now() const override { return clock_.Now(); }
  void SleepMs(std::int64_t ms) override {
    screen_.Flush();
    waiter_.BeforeBlocking();
    clock_.SleepMs(ms);
  }

 private:
  RealClock clock_;
  Screen& screen_;
  win32::Win32Waiter& waiter_;
};

class ConsoleHost final : public RealHost {
 public:
  ConsoleHost(std::unique_ptr<Speaker> speaker, std::unique_ptr<Connections> connections,
              const RealHostOptions& options)
      : clock_(screen_, waiter_),
        waiter_(keys_, termination_, screen_),
        files_(CurrentDirectory(), env_, termination_),
        speaker_(speaker != nullptr ? std::move(speaker) : std::make_unique<SilentSpeaker>()),
        connections_(connections != nullptr ? std::move(connections)
                                            : std::make_unique<RefusingConnections>()),
        console_(win32::ConsoleTextRenderer::ForConsole()),
        grid_(win32::ConsoleScreenRenderer::ForConsole(screen_)),
        lending_(keyboard_, grid_.get(), screen_),
        // A child program runs while the door waits for it: what the door
        // gathered for the caller goes out first.
        processes_(console_ != nullptr ? &lending_ : nullptr, [this] { waiter_.BeforeBlocking(); }),
        consoles_(options.consoles ? options.consoles(screen_, keys_, clock_, termination_)
                                   : std::make_unique<NoConsoles>()),
        tone_speaker_(*speaker_, *consoles_),
        host_{clock_, waiter_,       screen_,    keys_,        tone_speaker_, files_,
              env_,   *connections_, processes_, termination_, launcher_,     *consoles_} {
    keys_.Add(keyboard_);
    if (console_ != nullptr) {
      screen_.AddRenderer(*console_);
      if (grid_ != nullptr) screen_.AddRenderer(*grid_);
    } else {
      plain_ =
          terminal::PlainTextRenderer::ForStandardOutput(env_, options.stdio_is_callers_line, termination_);
      if (plain_ != nullptr) screen_.AddRenderer(*plain_);
    }
  }

  ~ConsoleHost() override {
    tone_speaker_.Off();
    // Consoles still attached see the last screen; then they are let go.
    consoles_.reset();
    screen_.Flush();
    if (console_ != nullptr) screen_.RemoveRenderer(*console_);
    if (grid_ != nullptr) screen_.RemoveRenderer(*grid_);
    if (plain_ != nullptr) screen_.RemoveRenderer(*plain_);
  }

  Host& host() override { return host_; }
  std::optional<TerminalSize> terminal_size() const override {
    // The size the window can take: the full screen sets it to 80 x 25.
    HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(output, &info)) return std::nullopt;
    const COORD largest = ::GetLargestConsoleWindowSize(output);
    return TerminalSize{std::max(info.srWindow.Bottom - info.srWindow.Top + 1, static_cast<int>(largest.Y)),
                        std::max(info.srWindow.Right - info.srWindow.Left + 1, static_cast<int>(largest.X))};
  }
  // No terminal is handed over on Windows yet.
  TerminalId AttachTerminal(std::unique_ptr<terminal::TerminalDevice>) override { return -1; }
  void DetachTerminal(TerminalId) override {}
  bool headless() const override { return console_ == nullptr; }
  bool own_terminal_gone() const override { return false; }
  PassThroughTerminal* own_pass_through() override { return console_ != nullptr ? &no_programs_ : nullptr; }
  void TellStandardError(std::string_view text) override {
    HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

 private:
  ProcessEnvironment env_;
  Screen screen_;
  win32::ConsoleTermination termination_;
  win32::StandardInputKeyboard keyboard_;
  // The console's keys and those of the door's attached consoles.
  KeptScrollLock kept_scroll_lock_;
  MergedKeyboard keys_{kept_scroll_lock_};
  ShowingClock clock_;
  win32::Win32Waiter waiter_;
  FileSystem files_;
  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<Connections> connections_;
  std::unique_ptr<win32::ConsoleTextRenderer> console_;
  std::unique_ptr<win32::ConsoleScreenRenderer> grid_;
  ConsoleLending lending_;
  win32::Win32ProcessRunner processes_;
  RefusingLauncher launcher_;
  std::unique_ptr<ConsoleService> consoles_;
  ConsoleToneSpeaker tone_speaker_;
  NoProgramTerminal no_programs_;
  std::unique_ptr<terminal::PlainTextRenderer> plain_;
  Host host_;
};

}  // namespace

std::unique_ptr<RealHost> MakeRealHost(std::unique_ptr<Speaker> speaker,
                                       std::unique_ptr<Connections> connections,
                                       const RealHostOptions& options) {
  return std::make_unique<ConsoleHost>(std::move(speaker), std::move(connections), options);
}

}  // namespace vel::platform
