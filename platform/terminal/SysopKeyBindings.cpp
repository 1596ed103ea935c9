/*
 * Turns one key into the bytes queued for the reader: a plain key as its code, an extended one as
 * 0 and its scan code. A true result means the key was a scroll lock key and nothing was queued.
 * The prefix is remembered in alt_prefix_ until the next call.
 */
#include "platform/terminal/SysopKeyBindings.h"

#include "platform/Keyboard.h"

namespace vel::platform::terminal {
namespace {

using namespace key;

void PushExtended(std::deque<std::uint8_t>& out, std::uint8_t scan_code) {
  out.push_back(0);
  out.push_back(scan_code);
}

}  // namespace

bool SysopKeyBindings::Translate(bool extended, std::uint8_t code, std::deque<std::uint8_t>& out) {
  if (scroll_lock_keys_ && ((extended && code == scan::kF12) || (!extended && code == kCtrlBackslash)))
    return true;
  if (alt_prefix_) {
    alt_prefix_ = false;
    if (!extended) {
      if (const std::uint8_t letter = scan::AltLetter(static_cast<char>(code)); letter != 0) {
        PushExtended(out, letter);
        return false;
      }
      if (code >= '0' && code <= '9') {
        // '1' adds 0 and '9' adds 8; '0' stands for the tenth key and adds 9.
        PushExtended(out, static_cast<std::uint8_t>(scan::kAltF1 + (code == '0' ? 9 : code - '1')));
        return false;
      }
    }
    // Anything else after the prefix comes through as typed.
  } else if (!extended && control_stand_ins_) {
    switch (code) {
      case kCtrlA:
        alt_prefix_ = true;
        return false;
      case kCtrlF:
        PushExtended(out, scan::kF1);
        return false;
      case kCtrlT:
        PushExtended(out, scan::kAltF2);
        return false;
      case kCtrlV:
        PushExtended(out, scan::kAltF3);
        return false;
      default:
        break;
    }
  }
  if (extended) {
    PushExtended(out, code);
  } else {
    out.push_back(code);
  }
  return false;
}

}  // namespace vel::platform::terminal
