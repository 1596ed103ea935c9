// A small program on the real host for the terminal tests run under tmux:
//   terminal_demo console            writes coloured console lines with the
//                                    cursor hidden and ends with code 3
//   terminal_demo console-stdio      the same, with stdin/stdout taken as
//                                    the caller's line (a stdio door)
//   terminal_demo exit | throw       writes a console line, starts the full
//                                    screen and leaves by exit(5) or an
//                                    uncaught exception
//   terminal_demo full -- NOTIFY...  draws a full screen, runs NOTIFY (as a
//                                    child, with the terminal handed over)
//                                    whenever the screen is ready to be
//                                    looked at, shows the key codes typed
//                                    until "q", ends with 7 on SIGTERM.
// (The .cxx name keeps it out of the test program, which takes every .cpp.)

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/RealHost.h"
#include "platform/Signals.h"

namespace {

using vel::platform::Host;

int Console(Host& host) {
  auto& screen = host.screen;
  // Left hidden on purpose: the end of the run shows it again.
  screen.SetCursorVisible(false);
  screen.TextColor(14);
  screen.Write("Yellow words");
  screen.TextColor(7);
  screen.WriteLine(" and grey ones");
  screen.TextColor(11);
  screen.WriteLine("\372 Cyan with a middle dot \372");
  return 3;
}

void Notify(Host& host, const std::vector<std::string>& notify) {
  host.screen.Flush();
  if (!notify.empty()) host.processes.Run(notify, host.files.current_dir());
}

int FullScreen(Host& host, const std::vector<std::string>& notify) {
  auto& screen = host.screen;
  screen.WriteLine("console line before the session screen");
  screen.BeginFullScreen();
  screen.SetBlink(false);
  screen.SetTextAttr(0x07);
  screen.ClrScr();
  screen.PutText(1, 1, "\xC9\xCD\xCD\xBB boxes", 0x0E);
  screen.PutText(1, 2, "\x01\x02\xFE\xB3\x7F glyphs", 0x0A);
  screen.PutText(1, 3, "bright background", 0xCF);
  screen.GotoXY(1, 24);
  screen.Write("keys:");
  Notify(host, notify);
  std::string keys;
  for (;;) {
    host.waiter.WaitForInput(60000);
    if (vel::platform::TerminationRequested()) return 7;
    while (host.keyboard.KeyPressed()) {
      const int key = host.keyboard.ReadKey();
      if (key == 'q') {
        screen.PutText(1, 5, host.keyboard.ScrollLock() ? "scroll lock on " : "scroll lock off", 0x07);
        Notify(host, notify);
        return 0;
      }
      screen.Write(" " + std::to_string(key));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  vel::platform::RealHostOptions options;
  options.stdio_is_callers_line = !args.empty() && args[0] == "console-stdio";
  // Keys as the door receives them, second bindings included.
  options.sysop_key_stand_ins = true;
  auto real = vel::platform::MakeRealHost(nullptr, nullptr, options);
  Host& host = real->host();
  if (!args.empty() && (args[0] == "console" || args[0] == "console-stdio")) return Console(host);
  if (!args.empty() && (args[0] == "exit" || args[0] == "throw")) {
    host.screen.WriteLine("console line before the session screen");
    host.screen.BeginFullScreen();
    host.screen.PutText(1, 1, "leaving", 0x1F);
    host.screen.Write("teletype on the session screen");
    host.screen.Flush();
    if (args[0] == "exit") std::exit(5);
    throw std::runtime_error("not caught");
  }
  std::vector<std::string> notify;
  if (args.size() > 2 && args[0] == "full" && args[1] == "--") notify.assign(args.begin() + 2, args.end());
  return FullScreen(host, notify);
}
