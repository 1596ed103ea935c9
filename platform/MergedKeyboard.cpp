#include "platform/MergedKeyboard.h"

#include <algorithm>
#include <utility>

namespace vel::platform {

void MergedKeyboard::Add(WaitableKeyboard& source) {
  // A source listed twice would get two turns in each round, so a duplicate is ignored.
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void MergedKeyboard::Remove(WaitableKeyboard& source) {
  // Half an extended key read: its scan code is taken now, so the 0 already
  // delivered is followed by what belongs to it.
  if (extended_ == &source) {
    held_scan_ = source.TakeKeyEvent();
    if (held_scan_) held_scan_->extended = true;
    extended_ = nullptr;
  }
  std::erase(sources_, &source);
  if (next_ >= sources_.size()) next_ = 0;
}

bool MergedKeyboard::KeyPressed() {
  // The first half of a key is already delivered, so the rest counts as waiting without asking the
  // sources.
  if (extended_ != nullptr || held_scan_) return true;
  return std::any_of(sources_.begin(), sources_.end(), [](WaitableKeyboard* s) { return s->KeyPressed(); });
}

std::uint8_t MergedKeyboard::ReadKey() {
  if (held_scan_) return std::exchange(held_scan_, std::nullopt)->code;
  if (extended_ != nullptr) {
    WaitableKeyboard* source = std::exchange(extended_, nullptr);
    const auto at = std::find(sources_.begin(), sources_.end(), source) - sources_.begin();
    next_ = (static_cast<std::size_t>(at) + 1) % sources_.size();
    return source->ReadKey();
  }
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    const std::size_t at = (next_ + i) % sources_.size();
    WaitableKeyboard* source = sources_[at];
    if (!source->KeyPressed()) continue;
    const std::uint8_t key = source->ReadKey();
    if (key == 0) {
      extended_ = source;
    } else {
      next_ = (at + 1) % sources_.size();
    }
    return key;
  }
  return 0;
}

std::optional<KeyEvent> MergedKeyboard::TakeKeyEvent() {
  // The scan code of a 0 that was read on its own.
  if (held_scan_) return std::exchange(held_scan_, std::nullopt);
  if (extended_ != nullptr) {
    WaitableKeyboard* source = std::exchange(extended_, nullptr);
    const auto at = std::find(sources_.begin(), sources_.end(), source) - sources_.begin();
    next_ = (static_cast<std::size_t>(at) + 1) % sources_.size();
    std::optional<KeyEvent> scan = source->TakeKeyEvent();
    if (scan) scan->extended = true;
    return scan;
  }
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    const std::size_t at = (next_ + i) % sources_.size();
    WaitableKeyboard* source = sources_[at];
    if (!source->KeyPressed()) continue;
    next_ = (at + 1) % sources_.size();
    return source->TakeKeyEvent();
  }
  return std::nullopt;
}

bool MergedKeyboard::ScrollLock() {
  if (sources_.empty()) return kept_.on;
  return std::any_of(sources_.begin(), sources_.end(), [](WaitableKeyboard* s) { return s->ScrollLock(); });
}

bool MergedKeyboard::HasScrollLock() {
  return std::any_of(sources_.begin(), sources_.end(),
                     [](WaitableKeyboard* s) { return s->HasScrollLock(); });
}

void MergedKeyboard::Poll() {
  for (WaitableKeyboard* source : sources_) source->Poll();
}

void MergedKeyboard::TakeReady(std::span<const int> ready) {
  for (WaitableKeyboard* source : sources_) source->TakeReady(ready);
}

std::vector<int> MergedKeyboard::WaitHandles() const {
  std::vector<int> handles;
  for (const WaitableKeyboard* source : sources_) {
    const std::vector<int> more = source->WaitHandles();
    handles.insert(handles.end(), more.begin(), more.end());
  }
  return handles;
}

std::optional<std::int64_t> MergedKeyboard::deadline_ms() const {
  std::optional<std::int64_t> earliest;
  for (const WaitableKeyboard* source : sources_) {
    if (const auto at = source->deadline_ms(); at && (!earliest || *at < *earliest)) earliest = at;
  }
  return earliest;
}

}  // namespace vel::platform
