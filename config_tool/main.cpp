// VelConf: the full-screen editor of Velmora.Cfg, Macro.Cfg and NoPage.Cfg
// in the current directory.

#include <iostream>
#include <optional>
#include <string>

#include "common/RunTimeErrorReport.h"
#include "config_tool/Utility.h"
#include "config_tool/VelConf.h"
#include "platform/CursorTerminal.h"
#include "platform/RealHost.h"
#include "platform/RunTimeError.h"
#include "platform/terminal/PlainTextRenderer.h"

namespace {

// Text in code page 437 on standard output, once the terminal is the shell's
// again: the words of a run that ended by a signal or a run-time error.
void SayOnStandardOutput(const std::string& text) {
  if (text.empty()) return;
  vel::platform::terminal::PlainTextRenderer plain(
      [](std::string_view out) { std::cout << out << std::flush; });
  vel::platform::Screen console;
  console.AddRenderer(plain);
  console.Write(text);
}

}  // namespace

int main() {
  std::string closing;
  int code = 0;
  {
    // Every key reaches the editors as typed: VelConf has no SysOp chat keys to stand in for.
    vel::platform::RealHostOptions options;
    options.sysop_key_stand_ins = false;
    const auto real = vel::platform::MakeRealHost(nullptr, nullptr, options);
    vel::platform::Host& host = real->host();
    const std::optional<vel::platform::TerminalSize> size = real->terminal_size();
    if (!size) {
      std::cerr << "VelConf needs a terminal: run it in one, with its input and output there.\n";
      return 1;
    }
    if (const std::optional<std::string> why = vel::platform::WhyNoCursorPlacing(host.env)) {
      std::cerr << "VelConf needs " << *why << ".\n";
      return 1;
    }
    if (size->columns < vel::platform::kScreenWidth || size->rows < vel::platform::kScreenHeight) {
      std::cerr << "VelConf needs a terminal of at least 80 x 25; this one is " << size->columns << " x "
                << size->rows << ".\n";
      return 1;
    }
    try {
      // A closed terminal ends the run as its hang-up signal does, also where
      // the signal goes to another process of the session: no key could come.
      const vel::config_tool::VelConfEnd end = vel::config_tool::RunVelConf(
          host, [&host, &real] { return host.termination.Requested() || real->own_terminal_gone(); });
      // Its last words are on the terminal already, in their colours.
      code = end.exit_code;
    } catch (const vel::config_tool::Interrupted&) {
      closing = "\r\nVelConf ended by a signal; Velmora.Cfg changes since the last save are lost.\r\n";
      // Not 0 as for VelPlay or velmora-console, which lose nothing when told
      // to end: settings may be lost here, as in VelConf's other unfinished runs.
      code = 1;
    } catch (const vel::platform::RunTimeError& error) {
      closing = vel::RunTimeErrorReport(error) + "\r\n";
      code = error.code();
    }
  }
  SayOnStandardOutput(closing);
  return code;
}
