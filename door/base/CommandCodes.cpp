/*
 * Expands two-character codes by plain search and replace, one pass over the whole text for each
 * table entry. The overload with a DoorContext only gathers the values from the session and hands
 * them to the other one.
 */
#include "door/base/CommandCodes.h"

#include "door/base/DoorContext.h"

namespace vel::door {

std::string ExpandCommandCodes(std::string_view text, const CommandCodeValues& values) {
  const std::pair<const char*, std::string> codes[] = {
      {"*C", values.comspec},
      {"*M", ""},
      {"*N", std::to_string(values.nodeNumber)},
      {"*S", ""},
      {"*A", ""},
      {"*V", ""},
      {"*B", values.speedText},
      {"*P", std::to_string(values.commPort)},
      {"*T", std::to_string(values.minutesLeft)},
      {"*H", values.lineHandle},
  };
  std::string result(text);
  // An inserted value is still searched for the codes further down the table, so changing the
  // table's order can change the result.
  for (const auto& [code, value] : codes) {
    std::size_t from = 0;
    std::size_t at;
    while ((at = result.find(code, from)) != std::string::npos) {
      result.replace(at, 2, value);
      // Going on behind the inserted value keeps a value that holds its own code from being
      // replaced forever.
      from = at + value.size();
    }
  }
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

std::string ExpandCommandCodes(std::string_view text, const DoorContext& door) {
  const auto& caller = door.state.caller;
  // The line handle is left at its empty default, so *H disappears here.
  return ExpandCommandCodes(text,
                            CommandCodeValues{door.host.env.Get("COMSPEC").value_or(""), caller.nodeNumber,
                                              caller.speedText.str(), caller.commPort, caller.minutesLeft});
}

}  // namespace vel::door
