#pragma once
// A built program on a pseudo-terminal of the test's making, 80 x 25 with
// TERM xterm, for the process tests of a terminal that closes under it (a
// terminal window shut, a tmux pane killed): a session leader that ignores
// the hang-up signal, as a shell may, runs the program as its child, so that
// the program hears of the closing only as the end of its input.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel::platform::testing {

class ProgramOnClosingTerminal {
 public:
  // Starts program with args in dir, with env added to this process's environment.
  ProgramOnClosingTerminal(const std::string& program, const std::vector<std::string>& args,
                           const std::string& dir,
                           const std::vector<std::pair<std::string, std::string>>& env = {});
  // Kills what still runs of the session.
  ~ProgramOnClosingTerminal();
  ProgramOnClosingTerminal(const ProgramOnClosingTerminal&) = delete;
  ProgramOnClosingTerminal& operator=(const ProgramOnClosingTerminal&) = delete;

  bool started() const { return leader_ > 0; }
  // What the terminal has shown so far.
  const std::string& shown() const { return shown_; }
  // Takes what the terminal shows within ms (what has come by then, or the
  // first output after it); false once the terminal has nothing more.
  bool ReadSome(int ms);
  // Reads what the terminal shows until the text appears; false after ten
  // seconds or once the terminal has nothing more.
  bool WaitForText(std::string_view text);
  // Types keys on the terminal; false when they could not all be written.
  bool Type(std::string_view keys);
  // Closes the terminal and waits up to ms for the program to end: its exit
  // code (128 + the signal that ended it), or nothing when it still ran and
  // was killed.
  std::optional<int> CloseAndWaitForEnd(int ms);
  // The program's process id (the leader's child), or -1 before it is started.
  int program_pid() const;
  // The CPU time the session used in all, once CloseAndWaitForEnd has seen it end.
  double session_cpu_ms() const { return session_cpu_ms_; }

 private:
  int master_ = -1;
  int ended_ = -1;  // readable once the session has ended
  int leader_ = -1;
  std::string shown_;
  double session_cpu_ms_ = 0;
};

}  // namespace vel::platform::testing
