// PlainTextRenderer::ForStandardOutput on Windows: plain UTF-8 text on a
// standard output that is a file or a pipe (a console gets the console's
// renderer instead).

#include <windows.h>

#include "platform/Environment.h"
#include "platform/terminal/PlainTextRenderer.h"

namespace vel::platform::terminal {

std::unique_ptr<PlainTextRenderer> PlainTextRenderer::ForStandardOutput(const Environment& env,
                                                                        bool stdout_is_callers_line,
                                                                        const Termination&) {
  if (stdout_is_callers_line || env.Get("VELMORA_CONSOLE").value_or("") == "headless") return nullptr;
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (output == nullptr || output == INVALID_HANDLE_VALUE || ::GetConsoleMode(output, &mode)) return nullptr;
  // A reader that has gone loses the rest of the output.
  return std::make_unique<PlainTextRenderer>([output, gone = false](std::string_view bytes) mutable {
    while (!gone && !bytes.empty()) {
      DWORD written = 0;
      gone = !::WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
             written == 0;
      bytes.remove_prefix(gone ? bytes.size() : written);
    }
  });
}

}  // namespace vel::platform::terminal
