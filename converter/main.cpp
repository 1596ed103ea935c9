// VelConv: converts the version 3.60 Velmora.Cfg in the current directory.

#include "common/ConsoleHelpers.h"
#include "common/RunTimeErrorReport.h"
#include "converter/ConfigConverter.h"
#include "platform/RealHost.h"
#include "platform/RunTimeError.h"

int main() {
  const auto real = vel::platform::MakeRealHost(nullptr, nullptr);
  vel::platform::Host& host = real->host();
  try {
    return vel::converter::RunConfigConverter(host.screen, host.files);
  } catch (const vel::platform::RunTimeError& error) {
    vel::WriteClassColoured(host.screen, vel::RunTimeErrorReport(error));
    host.screen.Write("\r\n");
    return error.code();
  }
}
