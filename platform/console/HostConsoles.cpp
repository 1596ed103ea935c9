/*
 * Ties the console endpoint's life to the host's screen and keyboard: Listen opens it and joins it
 * to both, and Close undoes this. Without an endpoint the other calls do nothing or give a fixed
 * answer.
 */
#include "platform/console/HostConsoles.h"

namespace vel::platform::console {

HostConsoles::~HostConsoles() { Close(); }

void HostConsoles::Close() {
  if (!endpoint_) return;
  // The endpoint leaves the keyboard and the screen before it is destroyed, so neither keeps a
  // reference to a dead object.
  keyboard_.Remove(*endpoint_);
  screen_.RemoveRenderer(*endpoint_);
  endpoint_.reset();
}

bool HostConsoles::Listen(const std::string& path) {
  // The old endpoint goes first, so when opening the new one fails there is none at all.
  Close();
  endpoint_ = ConsoleEndpoint::Open(path, screen_, [this] { screen_.Flush(); });
  if (!endpoint_) return false;
  screen_.AddRenderer(*endpoint_);
  keyboard_.Add(*endpoint_);
  return true;
}

void HostConsoles::SetStatus(int node, const std::string& caller_name, bool page_waiting) {
  if (endpoint_) endpoint_->SetStatus(node, caller_name, page_waiting);
}

bool HostConsoles::CanRunProgram() const {
  // Only where the SysOp typed: a key from the door's own terminal keeps
  // its program there.
  return endpoint_ && keyboard_.last_source() == endpoint_.get() && endpoint_->TypistCanRunProgram();
}

// CanRunProgram is not asked again here; that is up to the caller.
ProcessResult HostConsoles::RunProgram(const ChildProgram& program) {
  if (!endpoint_) return ProcessResult{false, 0, 5};
  return endpoint_->RunProgramOnTypist(program, termination_);
}

void HostConsoles::Tone(int frequency_hz) {
  if (endpoint_) endpoint_->Tone(frequency_hz);
}

}  // namespace vel::platform::console
