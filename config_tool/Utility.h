#pragma once
// What every screen of VelConf works with: the host, the configuration being
// edited, the title screen kept as the backdrop of the menus, and the key and
// bleep helpers.

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "common/ConfigRecord.h"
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

// The host's keyboard, ending the run when a termination is requested, so
// that the shared line editor stops too.
class InterruptibleKeyboard final : public platform::Keyboard {
 public:
  InterruptibleKeyboard(platform::Keyboard& keys, std::function<bool()> termination_requested)
      : keys_(keys), termination_requested_(std::move(termination_requested)) {}
  bool KeyPressed() override;
  std::uint8_t ReadKey() override { return keys_.ReadKey(); }
  bool ScrollLock() override { return keys_.ScrollLock(); }

 private:
  platform::Keyboard& keys_;
  std::function<bool()> termination_requested_;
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

struct Key {
  bool extended = false;  // code is a scan code
  std::uint8_t code = 0;
  bool Is(std::uint8_t ascii) const { return !extended && code == ascii; }
  bool IsScan(std::uint8_t scan) const { return extended && code == scan; }
};

// A copy of the whole screen's cells.
using ScreenCopy = std::array<platform::Cell, platform::kScreenWidth * platform::kScreenHeight>;
ScreenCopy CopyScreen(const platform::Screen& screen);
void RestoreScreen(platform::Screen& screen, const ScreenCopy& copy);

class Utility {
 public:
  Utility(platform::Host& host, std::function<bool()> termination_requested)
      : host_(host), keys_(host.keyboard, std::move(termination_requested)) {}

  platform::Host& host() { return host_; }
  platform::Screen& screen() { return host_.screen; }
  const platform::FileSystem& files() const { return host_.files; }
  platform::Keyboard& keyboard() { return keys_; }

  // The next key from the local keyboard; an extended key comes as one Key.
  Key ReadKey();
  // The short bleep, unless the configuration in memory disables it.
  void Bleep();
  void WaitMs(std::int64_t ms);

  ConfigRecord config;
  // The title screen, drawn again under every menu.
  ScreenCopy backdrop{};

 private:
  platform::Host& host_;
  InterruptibleKeyboard keys_;
};

}  // namespace vel::config_tool
