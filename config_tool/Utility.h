#pragma once
// What every screen of VelConf works with: the host, the configuration being
// edited, the title screen kept as the backdrop of the menus, the one key
// wait and the bleep.

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "common/ConfigRecord.h"
#include "common/LocalKeyWait.h"
#include "platform/Host.h"
#include "platform/Keyboard.h"
#include "platform/Screen.h"

namespace vel::config_tool {

// An end request (SIGTERM, SIGHUP, or the terminal closed without a signal
// reaching VelConf) came while VelConf waited for a key: the run ends
// without saving Velmora.Cfg, records held for an edit are given back and
// the terminal is restored as the stack unwinds.
class Interrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "interrupted"; }
};

// The run ends here with `text` as the last words on the console (a file
// VelConf cannot work with).
class EndOfRun : public std::exception {
 public:
  explicit EndOfRun(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// A copy of the whole screen's cells.
using ScreenCopy = std::array<platform::Cell, platform::kScreenWidth * platform::kScreenHeight>;
ScreenCopy CopyScreen(const platform::Screen& screen);
void RestoreScreen(platform::Screen& screen, const ScreenCopy& copy);

class Utility {
 public:
  // end_requested: asked before every look at the keyboard; true ends the
  // run with Interrupted.
  Utility(platform::Host& host, std::function<bool()> end_requested);

  platform::Host& host() { return host_; }
  platform::Screen& screen() { return host_.screen; }
  const platform::FileSystem& files() const { return host_.files; }
  // The next key from the local keyboard, from VelConf's one wait (also the
  // line editor's); an extended key comes whole, by its scan code.
  platform::KeyEvent NextKey() { return keys_.Next(); }
  // The short bleep, unless the configuration in memory disables it.
  void Bleep();
  void WaitMs(std::int64_t ms);

  ConfigRecord config;
  // The title screen, drawn again under every menu.
  ScreenCopy backdrop{};

 private:
  platform::Host& host_;
  LocalKeyWait keys_;
};

}  // namespace vel::config_tool
