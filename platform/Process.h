#pragma once
// Running a child program while the door keeps running: an argument vector
// (never a shell string), the terminal handed to the child and taken back,
// and the child's exit code.

#include <memory>
#include <string>
#include <vector>

#include "platform/ServedMeanwhile.h"

namespace vel::platform {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  bool operator==(const TerminalSize&) const = default;
};

struct ProcessResult {
  bool started = false;  // false: the program could not be run
  int exit_code = 0;
  // Why it could not be run, as a DOS error number (2 not found, 5 access
  // denied, 11 not a program); 0 when it ran.
  int start_error = 0;
};

// Where a child's standard input and output go.
enum class ChildConsole {
  kDoor,           // the door's own, as it was started
  kSysopTerminal,  // the SysOp's terminal (also for a door whose stdio is the caller's line)
  kCallersLine,    // the caller's line, given as descriptors
};

// The caller's line as a child program sees it.
struct ChildLine {
  int in_fd = -1;
  int out_fd = -1;
};

struct ChildProgram {
  std::vector<std::string> argv;
  std::string working_dir;  // "" = the door's
  ChildConsole console = ChildConsole::kDoor;
  // kCallersLine: the child's standard input and output. The descriptors
  // also stay open under their own numbers, which the child may be told.
  ChildLine line;
  // Descriptors the child must not inherit (the caller's line, for a
  // program that is the SysOp's).
  std::vector<int> withheld_fds;
  // Descriptors the child inherits under their own numbers (the caller's
  // socket a BBS hands its door). POSIX passes every descriptor that is not
  // withheld or close-on-exec anyway; Windows passes only these, the
  // standard ones and the caller's line.
  std::vector<int> inherited_fds;
  // Code page 437 text shown on the SysOp's terminal once the child has it,
  // before the program starts (the line telling how to come back).
  std::string announcement;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual ProcessResult Run(const ChildProgram& program) = 0;
  // The same, with what the door's other waits serve (its consoles) served
  // meanwhile by the wait for the program's end. A runner whose wait cannot
  // watch them waits as Run does.
  virtual ProcessResult RunServing(const ChildProgram& program, const ServedMeanwhile& meanwhile) {
    static_cast<void>(meanwhile);
    return Run(program);
  }
  // A program on the door's own standard input and output.
  ProcessResult Run(const std::vector<std::string>& argv, const std::string& working_dir) {
    return Run(ChildProgram{argv, working_dir});
  }
  // The SysOp has a terminal of his own that a child can be given: false
  // for a headless door and for one whose only terminal is the caller's.
  virtual bool HasSysopTerminal() const = 0;
};

// Child programs on this process's own standard input and output, with no
// SysOp's terminal to hand over (the door host's door).
std::unique_ptr<ProcessRunner> MakeStandardIoRunner();

}  // namespace vel::platform
