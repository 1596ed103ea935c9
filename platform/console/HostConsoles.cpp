#include "platform/console/HostConsoles.h"

#include "platform/console/ConsoleSocket.h"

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

ConsoleOpening HostConsoles::Listen(const std::string& directory, int node) {
  Close();
  ConsoleOpening opening;
  const SocketPlace place = PrepareSocketDirectory(directory);
  opening.path = ConsoleSocketPath(place.directory, node);
  if (!place.refusal.empty()) {
    opening.problem = place.refusal + ", so no console socket is made there";
    return opening;
  }
  auto made = ConsoleEndpoint::Open(opening.path, screen_, clock_, [this] { screen_.Flush(); });
  if (!made.endpoint) {
    opening.problem = made.problem;
    return opening;
  }
  endpoint_ = std::move(made.endpoint);
  screen_.AddRenderer(*endpoint_);
  keyboard_.Add(*endpoint_);
  opening.outcome = endpoint_->listening() ? ConsoleOpening::Outcome::kListening : ConsoleOpening::Outcome::kHeld;
  return opening;
}

void HostConsoles::Release() {
  if (endpoint_) endpoint_->Release();
}

void HostConsoles::SetStatus(int node, const std::string& caller_name, bool page_waiting) {
  if (endpoint_) endpoint_->SetStatus(node, caller_name, page_waiting);
}

bool HostConsoles::CanRunProgram(KeySource console) const {
  return endpoint_ && !console.own_terminal() && endpoint_->CanRunProgramOn(console.console);
}

ProcessResult HostConsoles::RunProgram(KeySource console, const ChildProgram& program) {
  if (!CanRunProgram(console)) return ProcessResult{false, 0, 5};
  return endpoint_->RunProgramOn(console.console, program, termination_);
}

void HostConsoles::Tone(int frequency_hz) {
  if (endpoint_) endpoint_->Tone(frequency_hz);
}

}  // namespace vel::platform::console
