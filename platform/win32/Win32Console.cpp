/*
 * Ties a console program to the Windows console: control events become a termination request, door
 * text is written out, and standard input becomes a queue of key bytes. The control handler sets a
 * flag and an event, so the request can be both asked for and waited on. Text gathers while its
 * colour stays the same and goes out in one call. A detached thread fills the key queue it shares
 * with the keyboard object; Lend and TakeBack bracket the time a child program reads the console,
 * and park that thread meanwhile.
 */
#include "platform/win32/Win32Console.h"

#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/terminal/Cp437.h"
#include "platform/win32/Win32ConsoleCells.h"
#include "platform/win32/Win32WaitHandle.h"

namespace vel::platform::win32 {

namespace {

std::atomic<bool> termination_requested{false};
// A child program has the console: Ctrl-C and Ctrl-Break are its keys.
std::atomic<bool> child_has_console{false};
// Created once and kept for the life of the process, as the handler is.
HANDLE termination_event = nullptr;
std::once_flag termination_installed;

// Windows calls this on a thread of its own, which is why the two flags are atomic. A request is
// never withdrawn: nothing here clears the flag or resets the event.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (child_has_console && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) return TRUE;
  // The flag goes first, so that a waiter woken by the event already finds Requested() true.
  termination_requested = true;
  ::SetEvent(termination_event);
  return TRUE;
}

}  // namespace

ConsoleTermination::ConsoleTermination() {
  std::call_once(termination_installed, [] {
    // The event has to exist before the handler is installed, because the handler sets it.
    termination_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  });
}

bool ConsoleTermination::Requested() const { return termination_requested; }

void ConsoleTermination::LendKeys(bool lent) { child_has_console = lent; }

int ConsoleTermination::wait_handle() const { return WaitHandleOf(termination_event); }

// ---- ConsoleTextRenderer -----------------------------------------------------

std::unique_ptr<ConsoleTextRenderer> ConsoleTextRenderer::ForConsole() {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (output == nullptr || output == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(output, &info)) {
    return nullptr;
  }
  return std::unique_ptr<ConsoleTextRenderer>(new ConsoleTextRenderer(output, info.wAttributes));
}

ConsoleTextRenderer::~ConsoleTextRenderer() {
  Flush();
  ::SetConsoleTextAttribute(output_, original_attribute_);
}

void ConsoleTextRenderer::OnTeletype(std::uint8_t ch, std::uint8_t attr) {
  if (full_screen_) return;
  // The console's attribute bits are the PC's: blue, green, red, intensity,
  // and the same for the background.
  if (attr != pending_attribute_) {
    // Flush applies one attribute to all the waiting text, so text in the old colour leaves first:
    // with AB in 7 waiting, a C in 12 writes AB in 7 and then waits itself.
    Flush();
    pending_attribute_ = attr;
  }
  if (ch == '\r' || ch == '\n' || ch == 8 || ch == 7) {
    pending_ += static_cast<wchar_t>(ch);
    return;
  }
  const char32_t glyph = terminal::Cp437Glyph(ch);
  pending_ += static_cast<wchar_t>(glyph);
}

void ConsoleTextRenderer::OnBeginFullScreen() {
  Flush();
  full_screen_ = true;
}

void ConsoleTextRenderer::Flush() {
  if (pending_.empty()) return;
  ::SetConsoleTextAttribute(output_, pending_attribute_);
  DWORD written = 0;
  ::WriteConsoleW(output_, pending_.data(), static_cast<DWORD>(pending_.size()), &written, nullptr);
  pending_.clear();
}

// ---- StandardInputKeyboard ---------------------------------------------------

struct StandardInputKeyboard::Queue {
  std::mutex mutex;
  std::deque<std::uint8_t> keys;
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Set while a child program reads the console: the reader leaves it be
  // until resumed.
  HANDLE paused = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE resumed = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
};

namespace {

// A console key press as the BIOS key word's bytes.
std::vector<std::uint8_t> BiosKey(const KEY_EVENT_RECORD& key) {
  return BiosKeyOf(
      ConsoleKey{key.wVirtualKeyCode, key.wVirtualScanCode, key.uChar.UnicodeChar, key.dwControlKeyState});
}

}  // namespace

StandardInputKeyboard::StandardInputKeyboard() : queue_(std::make_shared<Queue>()) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  // Without a standard input no reader starts: KeyPressed stays false and ReadKey would wait
  // without end.
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return;
  input_ = input;
  console_ = ::GetConsoleMode(input, &found_mode_) != 0;
  if (console_) ::SetConsoleMode(input, DoorMode());
  std::thread([input, console = console_, queue = queue_] {
    if (console) {
      INPUT_RECORD records[32];
      DWORD count = 0;
      for (;;) {
        const HANDLE waits[] = {input, queue->paused};
        const DWORD ready = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        // With both signalled the wait reports the input, the lower index, so paused is asked
        // again; otherwise a key meant for the child would be taken.
        if (ready == WAIT_OBJECT_0 + 1 || ::WaitForSingleObject(queue->paused, 0) == WAIT_OBJECT_0) {
          ::WaitForSingleObject(queue->resumed, INFINITE);
          continue;
        }
        if (ready != WAIT_OBJECT_0 || !::ReadConsoleInputW(input, records, 32, &count)) return;
        for (DWORD i = 0; i < count; ++i) {
          if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
          const std::vector<std::uint8_t> bytes = BiosKey(records[i].Event.KeyEvent);
          std::lock_guard lock(queue->mutex);
          queue->keys.insert(queue->keys.end(), bytes.begin(), bytes.end());
          if (!bytes.empty()) ::SetEvent(queue->event);
        }
      }
    }
    std::uint8_t buffer[256];
    DWORD got = 0;
    while (::ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      std::lock_guard lock(queue->mutex);
      queue->keys.insert(queue->keys.end(), buffer, buffer + got);
      ::SetEvent(queue->event);
    }
  }).detach();
}

StandardInputKeyboard::~StandardInputKeyboard() = default;

unsigned long StandardInputKeyboard::DoorMode() const {
  // Without processed input Ctrl-C arrives as a key, byte 3, and not as a control event.
  return found_mode_ & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
}

void StandardInputKeyboard::Lend() {
  if (!console_) return;
  ::ResetEvent(queue_->resumed);
  ::SetEvent(queue_->paused);
  ::SetConsoleMode(input_, found_mode_);
}

// The order matters: the child's leftovers are flushed while the reader is still parked, and
// paused is cleared before resumed is set, or the reader would wake, see paused and go round
// again.
void StandardInputKeyboard::TakeBack() {
  if (!console_) return;
  ::SetConsoleMode(input_, DoorMode());
  // What the child left unread was typed for it.
  ::FlushConsoleInputBuffer(input_);
  ::ResetEvent(queue_->paused);
  ::SetEvent(queue_->resumed);
}

bool StandardInputKeyboard::KeyPressed() {
  std::lock_guard lock(queue_->mutex);
  return !queue_->keys.empty();
}

std::uint8_t StandardInputKeyboard::ReadKey() {
  for (;;) {
    {
      std::lock_guard lock(queue_->mutex);
      if (!queue_->keys.empty()) {
        const std::uint8_t key = queue_->keys.front();
        queue_->keys.pop_front();
        // The event stays set while a byte is left, such as the scan code after a leading 0, and
        // changes under the same lock as the queue, so the two agree.
        if (queue_->keys.empty()) ::ResetEvent(queue_->event);
        return key;
      }
    }
    ::WaitForSingleObject(queue_->event, INFINITE);
  }
}

bool StandardInputKeyboard::ScrollLock() { return (::GetKeyState(VK_SCROLL) & 1) != 0; }

int StandardInputKeyboard::WaitHandle() const { return WaitHandleOf(queue_->event); }

}  // namespace vel::platform::win32
