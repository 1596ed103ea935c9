// VelConv: converts the version 3.60 Velmora.Cfg in the current directory.

#include <iostream>
#include <string_view>

#include "common/RunTimeErrorReport.h"
#include "converter/ConfigConverter.h"
#include "platform/RealHost.h"
#include "platform/RunTimeError.h"
#include "platform/StandardDescriptors.h"
#include "platform/terminal/PlainTextRenderer.h"

int main() {
  // Before anything is opened: a closed standard descriptor must not become
  // a file that console text is then written into.
  vel::platform::OccupyClosedStandardDescriptors();
  // Declared first: the host flushes the screen through it when it goes.
  vel::platform::terminal::PlainTextRenderer plain_output(
      [](std::string_view text) { std::cout << text << std::flush; });
  const auto real = vel::platform::MakeRealHost(nullptr, nullptr);
  vel::platform::Host& host = real->host();
  // A terminal that is not all ours (input redirected, a background job)
  // leaves the screen without output; the SysOp must still learn what became
  // of the file.
  if (!host.screen.has_renderer()) host.screen.AddRenderer(plain_output);
  try {
    return vel::converter::RunConfigConverter(host.screen, host.files);
  } catch (const vel::platform::RunTimeError& error) {
    return vel::ReportRunTimeError(host.screen, error);
  }
}
