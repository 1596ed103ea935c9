// Windows has no pseudo-terminal child yet: a program for a console
// elsewhere (the shell a SysOp at velmora-console asks for) is refused as
// an invalid function, and the door says it could not be run.

#include "platform/DosErrors.h"
#include "platform/PseudoTerminalChild.h"

namespace vel::platform {

std::unique_ptr<PseudoTerminalChild> PseudoTerminalChild::Start(const ChildProgram&, TerminalSize,
                                                                const std::string&, int& dos_error) {
  dos_error = doserr::kInvalidFunction;
  return nullptr;
}
PseudoTerminalChild::~PseudoTerminalChild() = default;
void PseudoTerminalChild::Resize(TerminalSize) {}
bool PseudoTerminalChild::Ended() { return true; }
void PseudoTerminalChild::HangUp() {}

}  // namespace vel::platform
