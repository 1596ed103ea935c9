#pragma once
// The door's side of posting the message text files an editor left: the
// settings from the configuration, the local console lines for what could
// not be posted, the messages-posted counter of EXITINFO.BBS, the log lines
// for texts kept aside, and a notice on both screens when a text was not
// posted.

#include <string>
#include <vector>

namespace vel::door {

struct DoorContext;

struct PostingRequest {
  // The door's own editor wrote the text: no line of it is a directive.
  bool from_built_in_editor = false;
  // Leftovers that could not be moved aside; they are not posted.
  std::vector<std::string> excluded_files;
};

void PostLeftMessages(DoorContext& door, const PostingRequest& request);

}  // namespace vel::door
