#pragma once
// The attachable SysOp's console as the programs see it: a door opens its
// console socket once it knows its node, and keeps the consoles told who is
// calling and whether a page waits. Consoles then show the screen, sound the
// tones and type the SysOp's keys through the host's screen, speaker and
// keyboard; nothing else of the program needs to know they are there.

#include <string>

#include "platform/Process.h"

namespace vel::platform {

class ConsoleService {
 public:
  virtual ~ConsoleService() = default;
  // False when no socket could be made at path (another running door holds
  // it, or the directory cannot be written); the door then runs without.
  virtual bool Listen(const std::string& path) = 0;
  virtual void SetStatus(int node, const std::string& caller_name, bool page_waiting) = 0;
  // The SysOp's last key came from the console that types, and it can show
  // a program on a terminal of its own.
  virtual bool CanRunProgram() const = 0;
  // Runs a program of the SysOp's (his shell) on a pseudo-terminal shown on
  // that console only, and waits for it; as ProcessRunner::Run reports.
  virtual ProcessResult RunProgram(const ChildProgram& program) = 0;
};

// For programs that have no consoles (and the test host's default).
class NoConsoles final : public ConsoleService {
 public:
  bool Listen(const std::string&) override { return false; }
  void SetStatus(int, const std::string&, bool) override {}
  bool CanRunProgram() const override { return false; }
  ProcessResult RunProgram(const ChildProgram&) override { return ProcessResult{false, 0, 5}; }
};

}  // namespace vel::platform
