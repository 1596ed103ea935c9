#pragma once
// What the chat keeps while the SysOp switches its layouts (split screen,
// vertical, and back) until the call ends.

namespace vel::door::chat {

struct ChatMemory {
  // The greeting went into a chat window: a later layout starts without it.
  bool greetingShown = false;
  // CTRL-U: the split screen's middle bar shows the CTRL key line instead of
  // the hint (and the clock and chat timer there).
  bool middleBarKeys = false;
  // The layout on screen drew a chat screen file instead of its own frame:
  // the status bar is drawn over the file, never clearing it, and CTRL-U does
  // nothing.
  bool screenFileInUse = false;
};

}  // namespace vel::door::chat
