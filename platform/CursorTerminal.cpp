#include "platform/CursorTerminal.h"

namespace vel::platform {

std::optional<std::string> WhyNoCursorPlacing(const Environment& env) {
  // Without a terminal type the screen could not be drawn, only typed out line by line.
  const std::string term = env.Get("TERM").value_or("");
  if (!term.empty() && term != "dumb") return std::nullopt;
  return "a terminal that places the cursor; TERM is " +
         (term.empty() ? std::string("not set") : "\"" + term + "\"");
}

}  // namespace vel::platform
