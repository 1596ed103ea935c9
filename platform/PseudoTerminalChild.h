#pragma once
// A child program on a pseudo-terminal of its own: its standard input,
// output and error are the terminal's slave side, it leads a new session
// with that terminal as its controlling one, and the parent holds the master
// side to relay what the program shows and what is typed to it (a shell for
// a SysOp whose terminal is somewhere else, behind a console socket).

#include <memory>
#include <optional>
#include <string>

#include "platform/Process.h"

namespace vel::platform {

class PseudoTerminalChild {
 public:
  // The child running, or nullptr with dos_error set (2 not found, 5 access
  // denied, ...). term: the TERM the program is told ("" keeps the door's).
  // The program inherits no descriptor above 2; program.console is ignored.
  static std::unique_ptr<PseudoTerminalChild> Start(const ChildProgram& program, TerminalSize size,
                                                    const std::string& term, int& dos_error);
  // A child still running is hung up and collected.
  ~PseudoTerminalChild();
  PseudoTerminalChild(const PseudoTerminalChild&) = delete;
  PseudoTerminalChild& operator=(const PseudoTerminalChild&) = delete;

  // Non-blocking; reads end with EIO once nothing holds the slave side.
  int master_fd() const { return master_fd_; }
  // Readable once the child has ended; -1 where the system cannot tell that
  // through a descriptor (then ask Ended() now and then).
  int exit_fd() const { return exit_fd_; }

  void Resize(TerminalSize size);
  // True once the child has ended; its exit code (128 + the signal for one
  // ended by a signal) is then exit_code().
  bool Ended();
  int exit_code() const { return exit_code_; }
  // The terminal's line drops: the child's session gets SIGHUP, and the
  // child is collected (killed when it has not gone within two seconds).
  void HangUp();

 private:
  PseudoTerminalChild(int master_fd, int pid);
  void CloseMaster();

  int master_fd_;
  int pid_;
  int exit_fd_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
};

}  // namespace vel::platform
