#include "platform/terminal/SysopKeyBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel::platform::terminal {
namespace {

// With extended set, code is the second half of a DOS two-byte key: {true, 72} comes out as 0, 72.
struct Key {
  bool extended;
  std::uint8_t code;
};

struct Result {
  std::vector<int> codes;
  int toggles = 0;
};

// One bindings object serves the whole list, since a Ctrl-A prefix has to survive until the next
// key.
Result Translate(const std::vector<Key>& keys, bool scroll_lock_keys = true) {
  SysopKeyBindings bindings(scroll_lock_keys);
  std::deque<std::uint8_t> out;
  Result result;
  for (const Key& key : keys) result.toggles += bindings.Translate(key.extended, key.code, out) ? 1 : 0;
  result.codes.assign(out.begin(), out.end());
  return result;
}

TEST(SysopKeyBindings, StandInsForSwallowedKeys) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::vector<int> codes;
    int toggles;
  };
  // After Ctrl-A a digit picks an ALT function key, counted from 104 for ALT-F1: '2' gives 105,
  // and '0' stands for ten and gives 113. A key with no ALT meaning passes through unchanged and
  // the Ctrl-A is dropped.
  const std::vector<Case> cases = {
      {"plain keys pass", {{false, 'a'}, {true, 72}}, {'a', 0, 72}, 0},
      {"Ctrl-F is F1", {{false, 6}}, {0, 59}, 0},
      {"Ctrl-T is ALT-F2", {{false, 20}}, {0, 105}, 0},
      {"Ctrl-V is ALT-F3", {{false, 22}}, {0, 106}, 0},
      {"Ctrl-A h is ALT-H", {{false, 1}, {false, 'h'}}, {0, 35}, 0},
      {"Ctrl-A X is ALT-X", {{false, 1}, {false, 'X'}}, {0, 45}, 0},
      {"Ctrl-A 2 is ALT-F2", {{false, 1}, {false, '2'}}, {0, 105}, 0},
      {"Ctrl-A 0 is ALT-F10", {{false, 1}, {false, '0'}}, {0, 113}, 0},
      {"Ctrl-A twice is Ctrl-A", {{false, 1}, {false, 1}}, {1}, 0},
      {"Ctrl-A before an extended key", {{false, 1}, {true, 59}}, {0, 59}, 0},
      {"Ctrl-A before punctuation", {{false, 1}, {false, '!'}}, {'!'}, 0},
      {"F12 toggles Scroll Lock", {{true, 134}, {false, 'a'}}, {'a'}, 1},
      {"Ctrl-backslash toggles Scroll Lock", {{false, 28}, {false, 28}}, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Translate(c.keys);
    EXPECT_EQ(result.codes, c.codes);
    EXPECT_EQ(result.toggles, c.toggles);
  }
}

TEST(SysopKeyBindings, RealScrollLockLeavesItsStandInsAlone) {
  // With the first switch off, F12 and Ctrl-backslash must reach the program as ordinary keys.
  const Result result = Translate({{true, 134}, {false, 28}}, false);
  EXPECT_EQ(result.codes, (std::vector<int>{0, 134, 28}));
  EXPECT_EQ(result.toggles, 0);
}

// A program that takes the control keys as typed (VelConf's editors) still
// gets Scroll Lock's stand-ins where the light cannot be read.
TEST(SysopKeyBindings, ControlKeysAsTypedWhenTheProgramChoosesSo) {
  // The second switch is off here, so Ctrl-A is no prefix and the 'h' after it stays a letter.
  SysopKeyBindings bindings(true, false);
  std::deque<std::uint8_t> out;
  int toggles = 0;
  for (const Key& key :
       std::vector<Key>{{false, 1}, {false, 'h'}, {false, 6}, {false, 20}, {false, 22}, {true, 134}}) {
    toggles += bindings.Translate(key.extended, key.code, out) ? 1 : 0;
  }
  EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int>{1, 'h', 6, 20, 22}));
  EXPECT_EQ(toggles, 1);
}

}  // namespace
}  // namespace vel::platform::terminal
