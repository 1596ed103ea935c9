#include "platform/terminal/TerminalRenderer.h"

#include "platform/terminal/Cp437Substitutes.h"
#include "platform/terminal/CursesRenderer.h"
#include "platform/terminal/TerminalDevice.h"
#include "platform/terminal/TerminalText.h"

namespace vel::platform::terminal {

TerminalRenderer::TerminalRenderer(TerminalDevice& device, const Screen& screen)
    : device_(device), screen_(screen), console_(device, screen) {
  device_.SetMode(TerminalDevice::Mode::kConsoleKeys);
}

TerminalRenderer::~TerminalRenderer() {
  console_.Finish();
  // Reset by hand, since the member would otherwise be destroyed after this body, when the
  // original mode is already set.
  curses_.reset();
  device_.SetMode(TerminalDevice::Mode::kOriginal);
}

void TerminalRenderer::OnTeletype(std::uint8_t ch, std::uint8_t attr) {
  if (curses_ == nullptr) console_.Teletype(ch, attr);
}

void TerminalRenderer::OnTeletypeRun(std::string_view run, std::uint8_t attr) {
  if (curses_ != nullptr) return;
  for (const char ch : run) console_.Teletype(static_cast<std::uint8_t>(ch), attr);
}

void TerminalRenderer::OnRowsChanged(int top, int bottom) {
  if (curses_ != nullptr) curses_->RowsChanged(top, bottom);
}

void TerminalRenderer::OnCursorChanged() {
  // The full screen places and shows the cursor when it flushes.
  if (curses_ == nullptr) console_.CursorChanged();
}

void TerminalRenderer::OnBlinkChanged(bool) {
  if (curses_ != nullptr) curses_->RedrawAll();
}

void TerminalRenderer::OnBell() {
  // On the console the BEL itself went out with the teletype text.
  if (curses_ != nullptr) curses_->Bell();
}

void TerminalRenderer::Flush() {
  if (curses_ != nullptr) {
    curses_->Flush();
  } else {
    console_.Flush();
  }
}

void TerminalRenderer::OnBeginFullScreen() {
  if (curses_ != nullptr) return;
  console_.Finish();
  device_.SetMode(TerminalDevice::Mode::kFullScreen);
  curses_ = CursesRenderer::Start(device_, screen_);
  // Without a usable terminal description the output stays console style.
  if (curses_ == nullptr) device_.SetMode(TerminalDevice::Mode::kConsoleKeys);
}

void TerminalRenderer::OnEndFullScreen() {
  if (curses_ == nullptr) return;
  curses_->Flush();
  curses_.reset();
  device_.SetMode(TerminalDevice::Mode::kConsoleKeys);
}

void TerminalRenderer::Resized() {
  if (curses_ != nullptr) curses_->Resized();
}

void TerminalRenderer::Release() {
  if (curses_ != nullptr) {
    // Changes still waiting are shown before the terminal is given away.
    curses_->Flush();
    curses_->Suspend();
  } else {
    console_.Finish();
  }
  device_.SetMode(TerminalDevice::Mode::kOriginal);
}

void TerminalRenderer::Reclaim() {
  if (curses_ != nullptr) {
    // The reverse of Release: the mode is set before the full screen resumes.
    device_.SetMode(TerminalDevice::Mode::kFullScreen);
    curses_->Resume();
  } else {
    device_.SetMode(TerminalDevice::Mode::kConsoleKeys);
  }
}

void TerminalRenderer::ReleaseRaw() {
  Release();
  device_.SetMode(TerminalDevice::Mode::kPassThrough);
}

void TerminalRenderer::WriteRaw(std::string_view bytes) { device_.Write(bytes); }

TerminalSize TerminalRenderer::size() const {
  const TerminalDevice::Size size = device_.WindowSize();
  return TerminalSize{size.rows, size.columns};
}

std::string TerminalRenderer::term() const { return device_.term(); }

int TerminalRenderer::input_fd() const { return device_.input_fd(); }
int TerminalRenderer::output_fd() const { return device_.output_fd(); }

// The announcement comes from the door (over a console's socket, too): its
// control codes never act on this terminal.
void TerminalRenderer::Announce(std::string_view text) {
  std::string bytes;
  if (device_.utf8()) {
    bytes = Cp437TerminalText(text);
  } else {
    for (const char c : text) AppendInLocale(bytes, static_cast<std::uint8_t>(c));
  }
  device_.Write(bytes + "\r\n");
}

}  // namespace vel::platform::terminal
