// VelConv: converts the version 3.60 Velmora.Cfg in the current directory.

#include <iostream>

#include "common/ConsoleHelpers.h"
#include "common/RunTimeErrorReport.h"
#include "converter/ConfigConverter.h"
#include "converter/PlainTextConsole.h"
#include "platform/RealHost.h"
#include "platform/RunTimeError.h"

int main() {
  // Declared first: the host flushes the screen through it when it goes.
  vel::converter::PlainTextConsole plain_output(std::cout);
  const auto real = vel::platform::MakeRealHost(nullptr, nullptr);
  vel::platform::Host& host = real->host();
  // Without a terminal the screen would show nothing, and the SysOp would not
  // learn whether the file was converted.
  if (host.screen.renderer() == nullptr) host.screen.set_renderer(&plain_output);
  try {
    return vel::converter::RunConfigConverter(host.screen, host.files);
  } catch (const vel::platform::RunTimeError& error) {
    vel::WriteClassColoured(host.screen, vel::RunTimeErrorReport(error));
    host.screen.Write("\r\n");
    return error.code();
  }
}
