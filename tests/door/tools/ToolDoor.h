#pragma once
// A door in the middle of a call, for the SysOp's tools: the default
// configuration, a caller John Smith on node 2 at 2400, and the line open
// (remote, or a local session). The test may look at the screen just before
// the tool reads a given key.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/ConfigRecord.h"
#include "door/base/DoorContext.h"
#include "platform/testing/TestHost.h"

namespace vel::door::testing {

// The scripted keyboard, with a look at the moment the n-th key is read.
class PeekingKeyboard final : public platform::Keyboard {
 public:
  explicit PeekingKeyboard(platform::Keyboard& keys) : keys_(keys) {}
  bool KeyPressed() override { return keys_.KeyPressed(); }
  std::uint8_t ReadKey() override {
    if (auto it = peeks_.find(++reads_); it != peeks_.end()) it->second();
    return keys_.ReadKey();
  }
  bool ScrollLock() override { return keys_.ScrollLock(); }
  std::optional<platform::KeyEvent> TakeKeyEvent() override {
    if (!keys_.KeyPressed()) return std::nullopt;
    if (auto it = peeks_.find(++reads_); it != peeks_.end()) it->second();
    auto key = keys_.TakeKeyEvent();
    if (key && key->extended) ++reads_;
    return key;
  }
  // Runs `peek` just before the n-th key (from 1) is read.
  void Before(int n, std::function<void()> peek) { peeks_[n] = std::move(peek); }
  // Counts from the next key again, with no looks.
  void Restart() {
    peeks_.clear();
    reads_ = 0;
  }

 private:
  platform::Keyboard& keys_;
  std::map<int, std::function<void()>> peeks_;
  int reads_ = 0;
};

struct ToolSetup {
  ToolSetup();
  void OpenRemote();
  void OpenLocal();

  platform::testing::TestHost t;
  PeekingKeyboard keys{t.keyboard()};
  platform::Host host{t.clock(),     t.waiter(),      t.screen(),   keys,
                      t.speaker(),   t.files(),       t.env(),      t.connections(),
                      t.processes(), t.termination(), t.launcher(), t.consoles()};
  DoorContext door{host};
};

class ToolDoor : public ::testing::Test {
 protected:
  void OpenRemote() { setup.OpenRemote(); }
  void OpenLocal() { setup.OpenLocal(); }
  std::string Row(int y) { return t.screen().RowText(y); }

  ToolSetup setup;
  platform::testing::TestHost& t = setup.t;
  DoorContext& door = setup.door;
};

// What the caller was sent, without its ANSI sequences.
std::string WithoutAnsi(std::string_view sent);

// The screen's rows, one a line, for a failure message.
std::string ScreenDump(const platform::Screen& screen);

}  // namespace vel::door::testing
