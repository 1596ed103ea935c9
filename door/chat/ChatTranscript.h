#pragma once
// A chat's transcript, when the SysOp keeps them: a file of its own in the
// transcript directory, named for the chat's start and node, readable by
// its owner only, never written over another. A header names the caller,
// the node and the reason; then each line either side completes, with its
// time and speaker, written as it completes, so that a call that ends by a
// lost carrier leaves every finished line in the file. Text goes in as UTF-8
// with code page 437's glyphs: no control byte reaches the file raw.
//
// Only what the chat windows complete comes here: the page's emergency
// password and what the SysOp types in his tools never do.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Files.h"

namespace vel::door {
struct DoorContext;
}

namespace vel::door::chat {

enum class Speaker { kSysop, kCaller };

struct TranscriptHeader {
  std::string caller;  // code page 437, as the drop file gave it
  std::string sysop;
  int node = 1;
  std::string reason;  // empty: no page (a forced chat)
  platform::LocalTime started;
};

class ChatTranscript {
 public:
  // A new file in the directory, or nullopt with the reason in *problem.
  static std::optional<ChatTranscript> Create(const platform::FileSystem& files, const std::string& directory,
                                              const TranscriptHeader& header, std::string* problem);

  // text: the line as the screen shows it, code page 437.
  void LineCompleted(Speaker speaker, std::string_view text, const platform::LocalTime& at);

  const std::string& path() const { return path_; }

 private:
  ChatTranscript(platform::File file, std::string path, const TranscriptHeader& header);
  void WriteText(const std::string& text);

  platform::File file_;
  std::string path_;
  std::string sysop_;
  std::string caller_;
};

// "1998-03-05-090703-node1.txt"; a second chat of the same second and node
// adds "-2", "-3" and so on before ".txt".
std::string TranscriptFileName(const platform::LocalTime& started, int node, int attempt);

// The door's transcript of the chat that starts now, when its setting is on;
// a file that cannot be made gives a log line and a chat without one.
std::optional<ChatTranscript> StartTranscript(DoorContext& door);

}  // namespace vel::door::chat
