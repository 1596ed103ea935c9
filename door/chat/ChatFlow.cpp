/*
 * Logs the chat, sets up the idle watch, the activity scope and the optional transcript, then runs
 * the line chat for a caller without ANSI or loops over the two-window layouts. The loop has no
 * exit: SessionEnd leaves it as an exception, and the unwinding destroys those objects.
 */
#include "door/chat/ChatFlow.h"

#include <optional>
#include <string>

#include "door/base/DoorActivity.h"
#include "door/base/DoorContext.h"
#include "door/base/IdleGuard.h"
#include "door/chat/ChatTranscript.h"
#include "door/chat/LineChat.h"
#include "door/chat/TwoWindowChat.h"

namespace vel::door {

void RunChat(DoorContext& door, chat::ChatMemory& memory) {
  auto& state = door.state;
  const bool ansi = state.caller.ansi;
  LogStamped(door, std::string(kLogTag) + "SysOp Chatted with user " + (ansi ? "[ANSi]" : "[ASCii]"));
  const IdleWatch idle(door);
  const ActivityScope chatting(door, platform::DoorActivity::kChatting);
  std::optional<chat::ChatTranscript> transcript = chat::StartTranscript(door);
  chat::ChatTranscript* kept = transcript ? &*transcript : nullptr;
  if (!ansi) chat::RunLineChat(door, kept);
  // /S without /V asks for no split screen: the vertical chat is the one left.
  chat::ChatLayout layout =
      state.verticalLayout || !state.splitLayout ? chat::ChatLayout::kVertical : chat::ChatLayout::kSplit;
  while (true) {
    // A return means a change of layout: the result is the one to run next, with the same memory
    // and transcript.
    layout = chat::RunTwoWindowChat(door, layout, memory, kept);
    state.soundOn = true;
  }
}

}  // namespace vel::door
