#include "ToolDoor.h"

namespace vel::door::testing {

std::string ScreenDump(const platform::Screen& screen) {
  std::string text;
  for (const auto& row : screen.Text()) text += "|" + row + "|\n";
  return text;
}

}  // namespace vel::door::testing
