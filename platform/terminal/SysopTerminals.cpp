/*
 * Ties a terminal's device, renderer and keyboard into the one screen and the merged keyboard, and
 * takes them out again. Attach builds the three and registers the last two; Detach unregisters
 * them before it destroys them, because the screen and the merged keyboard were given references
 * to them. The lookups go by id, and the pointers they return point into the entry, so they hold
 * only until that id is detached.
 */
#include "platform/terminal/SysopTerminals.h"

#include <algorithm>

#include "platform/Screen.h"
#include "platform/terminal/TerminalDevice.h"
#include "platform/terminal/TerminalKeyboard.h"
#include "platform/terminal/TerminalRenderer.h"

namespace vel::platform::terminal {

struct SysopTerminals::Attached {
  Id id = 0;
  // Declared in this order so that the keyboard and the renderer go before
  // the device they use.
  std::unique_ptr<TerminalDevice> device;
  std::unique_ptr<TerminalRenderer> renderer;
  std::unique_ptr<TerminalKeyboard> keyboard;
};

SysopTerminals::SysopTerminals(Screen& screen, MergedKeyboard& keyboard, const Clock& clock,
                               KeptScrollLock& kept_scroll_lock, bool control_stand_ins)
    : screen_(screen),
      keyboard_(keyboard),
      clock_(clock),
      kept_scroll_lock_(kept_scroll_lock),
      control_stand_ins_(control_stand_ins) {}

// Goes through Detach instead of leaving the entries to the vector, so that renderers and
// keyboards are unregistered before they are destroyed; the newest goes first.
SysopTerminals::~SysopTerminals() {
  while (!attached_.empty()) Detach(attached_.back()->id);
}

SysopTerminals::Id SysopTerminals::Attach(std::unique_ptr<TerminalDevice> device,
                                          std::function<void()> on_gone) {
  auto terminal = std::make_unique<Attached>();
  // Ids count up and are not reused, so an id kept after Detach finds nothing instead of a later
  // terminal.
  terminal->id = next_id_++;
  terminal->device = std::move(device);
  terminal->renderer = std::make_unique<TerminalRenderer>(*terminal->device, screen_);
  // What a key answers must be on view: the screen is shown before keys are read.
  terminal->keyboard = std::make_unique<TerminalKeyboard>(
      terminal->device.get(), clock_, kept_scroll_lock_, control_stand_ins_, [this] { screen_.Flush(); },
      std::move(on_gone));
  screen_.AddRenderer(*terminal->renderer);
  keyboard_.Add(*terminal->keyboard);
  attached_.push_back(std::move(terminal));
  return attached_.back()->id;
}

SysopTerminals::Attached* SysopTerminals::Find(Id id) const {
  const auto it =
      std::find_if(attached_.begin(), attached_.end(), [id](const auto& t) { return t->id == id; });
  return it == attached_.end() ? nullptr : it->get();
}

void SysopTerminals::Detach(Id id) {
  const auto it =
      std::find_if(attached_.begin(), attached_.end(), [id](const auto& t) { return t->id == id; });
  if (it == attached_.end()) return;
  Attached& terminal = **it;
  keyboard_.Remove(*terminal.keyboard);
  screen_.RemoveRenderer(*terminal.renderer);
  // The last of the screen goes out before the terminal's modes come back.
  terminal.renderer->Flush();
  // The device goes last because the other two were built on it; its destructor puts the modes
  // back and closes owned descriptors.
  terminal.keyboard.reset();
  terminal.renderer.reset();
  terminal.device.reset();
  attached_.erase(it);
}

void SysopTerminals::Resized() {
  for (const auto& terminal : attached_) terminal->renderer->Resized();
}

TerminalHandover* SysopTerminals::handover(Id id) const {
  const Attached* terminal = Find(id);
  return terminal == nullptr ? nullptr : terminal->renderer.get();
}

PassThroughTerminal* SysopTerminals::pass_through(Id id) const {
  const Attached* terminal = Find(id);
  return terminal == nullptr ? nullptr : terminal->renderer.get();
}

bool SysopTerminals::gone(Id id) const {
  const Attached* terminal = Find(id);
  // An unknown or already detached id counts as not gone.
  return terminal != nullptr && terminal->keyboard->gone();
}

const TerminalDevice* SysopTerminals::device(Id id) const {
  const Attached* terminal = Find(id);
  return terminal == nullptr ? nullptr : terminal->device.get();
}

}  // namespace vel::platform::terminal
