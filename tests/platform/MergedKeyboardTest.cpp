/*
 * Checks how several keyboards are merged into one. Fake sources hold queues of key bytes, and the
 * tests compare the order in which MergedKeyboard hands them out, byte by byte or as events.
 * Sources take turns key by key, where an extended key is a 0 followed by its scan code and counts
 * as one. The last test covers what is combined from the sources besides keys: scroll lock, wait
 * handles, deadlines and polling.
 */
#include "platform/MergedKeyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

namespace vel::platform {
namespace {

// One SysOp's terminal: keys as its decoder would hand them over.
class FakeSource final : public WaitableKeyboard {
 public:
  explicit FakeSource(int handle, KeySource source = {}) : handle_(handle), source_(source) {}
  bool KeyPressed() override { return !keys.empty(); }
  // Returns 0 when empty, the same value that starts an extended key, so a caller has to ask
  // KeyPressed first to tell them apart.
  std::uint8_t ReadKey() override {
    if (keys.empty()) return 0;
    const std::uint8_t key = keys.front();
    keys.pop_front();
    return key;
  }
  // The base class puts the event together; this adds where it was typed. With no key waiting the
  // result stays empty.
  std::optional<KeyEvent> TakeKeyEvent() override {
    auto key = WaitableKeyboard::TakeKeyEvent();
    if (key) key->source = source_;
    return key;
  }
  bool ScrollLock() override { return scroll_lock; }
  bool HasScrollLock() override { return has_scroll_lock; }
  void Poll() override { ++polls; }
  std::vector<int> WaitHandles() const override { return {handle_}; }
  std::optional<std::int64_t> deadline_ms() const override { return deadline; }

  std::deque<std::uint8_t> keys;
  bool scroll_lock = false;
  bool has_scroll_lock = true;
  std::optional<std::int64_t> deadline;
  int polls = 0;

 private:
  int handle_;
  KeySource source_;
};

// Drains byte by byte, so an extended key shows up as two entries.
std::vector<std::uint8_t> ReadAll(MergedKeyboard& keyboard) {
  std::vector<std::uint8_t> keys;
  while (keyboard.KeyPressed()) keys.push_back(keyboard.ReadKey());
  return keys;
}

TEST(MergedKeyboard, SourcesTakeTurnsAndAnExtendedKeyStaysWhole) {
  KeptScrollLock kept;
  MergedKeyboard keyboard(kept);
  FakeSource own(3), console(7);
  keyboard.Add(own);
  keyboard.Add(console);
  own.keys = {'a', 'b', 'c'};
  console.keys = {0, 59, 'x'};  // F1, then x
  // The turns run a from own, F1 from the console as two bytes, b from own, x from the console,
  // then c. Switching after a single byte would put b between 0 and 59.
  EXPECT_EQ(ReadAll(keyboard), (std::vector<std::uint8_t>{'a', 0, 59, 'b', 'x', 'c'}));

  // The console's turn comes next; it goes half-way through ALT-H.
  console.keys = {0, 35, 'z'};
  own.keys = {'y'};
  EXPECT_EQ(keyboard.ReadKey(), 0);
  // The 0 has been handed out and its scan code has not. The merged keyboard still owes the 35,
  // while z, a key not yet begun, goes with the console.
  keyboard.Remove(console);
  EXPECT_EQ(ReadAll(keyboard), (std::vector<std::uint8_t>{35, 'y'}))
      << "the key it began stays whole, and nothing more comes from a console that went";
}

// Where a key was typed decides where a program it asks for runs: every key
// keeps the source its keyboard named, however the sources take turns and
// however a half-read key ends.
TEST(MergedKeyboard, EveryKeyKeepsTheSourceItWasTypedAt) {
  KeptScrollLock kept;
  MergedKeyboard keyboard(kept);
  FakeSource own(3), console(7, KeySource{4});
  keyboard.Add(own);
  keyboard.Add(console);
  const auto event = [](bool extended, std::uint8_t code, std::uint64_t at) {
    return KeyEvent{KeySide::kLocal, extended, code, KeySource{at}};
  };
  own.keys = {'a', 0, 36};  // a, ALT-J
  console.keys = {0, 36, 'y'};
  std::vector<KeyEvent> events;
  while (const auto key = keyboard.TakeKeyEvent()) events.push_back(*key);
  // Read as events, both ALT-J keys have the same code and differ by source alone: 4 for the
  // console, which has its turn after a, and 0 for own.
  EXPECT_EQ(events, (std::vector<KeyEvent>{event(false, 'a', 0), event(true, 36, 4), event(true, 36, 0),
                                           event(false, 'y', 4)}));

  // A 0 read on its own: its scan code still comes as the console's, even
  // after the console has gone.
  for (const bool console_goes : {false, true}) {
    SCOPED_TRACE(console_goes ? "the console goes between the two" : "the console stays");
    console.keys = {0, 36};
    keyboard.Add(console);
    EXPECT_EQ(keyboard.ReadKey(), 0);
    // Typed between the two halves, y must wait: taken first, it would be mistaken for the scan
    // code after the 0.
    own.keys = {'y'};
    if (console_goes) keyboard.Remove(console);
    EXPECT_EQ(keyboard.TakeKeyEvent(), event(true, 36, 4));
    EXPECT_EQ(keyboard.TakeKeyEvent(), event(false, 'y', 0));
  }
}

TEST(MergedKeyboard, ScrollLockWaitHandlesAndDeadlinesComeFromAllSources) {
  KeptScrollLock kept{true};
  MergedKeyboard keyboard(kept);
  EXPECT_TRUE(keyboard.ScrollLock()) << "headless, the kept state";
  EXPECT_FALSE(keyboard.HasScrollLock()) << "headless, nothing to watch";
  EXPECT_TRUE(keyboard.WaitHandles().empty());
  EXPECT_EQ(keyboard.deadline_ms(), std::nullopt);

  FakeSource own(3), console(7);
  // Scroll lock is worth watching as soon as one source has it, so both are switched off to get
  // the negative answer first.
  own.has_scroll_lock = false;
  console.has_scroll_lock = false;
  keyboard.Add(own);
  keyboard.Add(console);
  EXPECT_FALSE(keyboard.HasScrollLock()) << "a console socket nobody is attached to";
  console.has_scroll_lock = true;
  EXPECT_TRUE(keyboard.HasScrollLock());
  // The kept state is still true here, so the answer no longer comes from it once sources are
  // present.
  EXPECT_FALSE(keyboard.ScrollLock()) << "the sources say (each reads its light or the kept state)";
  console.scroll_lock = true;
  EXPECT_TRUE(keyboard.ScrollLock());

  EXPECT_EQ(keyboard.WaitHandles(), (std::vector<int>{3, 7}));
  // Own has no deadline yet and must not count as the earliest. Once both have one, the sooner
  // wins: 400 over 900.
  console.deadline = 900;
  EXPECT_EQ(keyboard.deadline_ms(), 900);
  own.deadline = 400;
  EXPECT_EQ(keyboard.deadline_ms(), 400);
  keyboard.Poll();
  EXPECT_EQ(own.polls, 1);
  EXPECT_EQ(console.polls, 1);
}

}  // namespace
}  // namespace vel::platform
