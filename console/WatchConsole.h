#pragma once
// `velmora-console --watch`: every node with a door running, kept current
// as doors start, change and end, until the SysOp quits. One blocking wait
// over the console directory's changes, the doors' connections and the
// keyboard: nothing runs while nothing changes (a page's countdown, which
// the door sends each second, redraws once a second). A page that starts
// rings (the tone, or the terminal's bell where nothing sounds) and marks its
// node; Enter attaches to the marked node, a node's number to that one, and
// detaching comes back to the watch.

#include <string>

#include "platform/Host.h"
#include "platform/PassThroughTerminal.h"
#include "platform/console_socket/ConsoleSocket.h"

namespace vel::console {

// The exit code: 0 when the SysOp quits, 1 when the directory cannot be watched.
int RunWatch(platform::Host& host, platform::PassThroughTerminal& terminal,
             const platform::console_socket::SocketPlace& place, std::string& message);

}  // namespace vel::console
