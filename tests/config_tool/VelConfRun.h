#pragma once
// VelConf run in a test host: keys scripted menu by menu, the run to its end,
// and the files it left read back.

#include <cstdint>
#include <string_view>

#include "common/ConfigRecord.h"
#include "config_tool/VelConf.h"
#include "platform/Keyboard.h"
#include "platform/testing/TestHost.h"

namespace vel::config_tool::testing {

// Moves through the pull-downs as the SysOp would: Right or Left to the menu
// (which opens on its first item), Down or Up to the item, Enter.
class MenuKeys {
 public:
  explicit MenuKeys(platform::testing::ScriptedKeyboard& keys) : keys_(keys) {}

  MenuKeys& Choose(int menu, int item) {
    if (menu != menu_) {
      const int rights = (menu - menu_ + 8) % 8;
      if (rights <= 4) {
        for (int i = 0; i < rights; ++i) keys_.Extended(platform::scan::kRight);
      } else {
        for (int i = 0; i < 8 - rights; ++i) keys_.Extended(platform::scan::kLeft);
      }
      menu_ = menu;
      item_ = 1;
    }
    for (; item_ < item; ++item_) keys_.Extended(platform::scan::kDown);
    for (; item_ > item; --item_) keys_.Extended(platform::scan::kUp);
    keys_.Key(platform::key::kEnter);
    return *this;
  }
  // A text field: emptied (Ctrl-Y), typed, Enter.
  MenuKeys& Replace(std::string_view text) {
    keys_.Key(platform::key::kCtrlY).Type(text).Key(platform::key::kEnter);
    return *this;
  }
  MenuKeys& Type(std::string_view text) {
    keys_.Type(text);
    return *this;
  }
  MenuKeys& Key(std::uint8_t code) {
    keys_.Key(code);
    return *this;
  }
  MenuKeys& Scan(std::uint8_t code) {
    keys_.Extended(code);
    return *this;
  }
  MenuKeys& Down(int times) {
    for (int i = 0; i < times; ++i) keys_.Extended(platform::scan::kDown);
    return *this;
  }
  void SaveAndExit() { Choose(1, 1); }
  void ExitWithoutSave() { Choose(1, 3); }

 private:
  platform::testing::ScriptedKeyboard& keys_;
  int menu_ = 1;
  int item_ = 1;
};

inline VelConfEnd RunToEnd(platform::testing::TestHost& t) {
  return RunVelConf(t.host(), [] { return false; });
}

inline void WriteConfig(platform::testing::TestHost& t, const ConfigRecord& config) {
  t.WriteFile(kConfigFileName, WriteConfigRecord(config));
}

inline ConfigRecord ReadConfig(platform::testing::TestHost& t) {
  const auto bytes = t.ReadFile(kConfigFileName);
  return bytes ? ReadConfigRecord(*bytes) : ConfigRecord{};
}

}  // namespace vel::config_tool::testing
