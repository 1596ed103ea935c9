#include "sysop_console/HostConsoles.h"

#include "platform/console_socket/ConsoleSocket.h"

namespace vel::sysop_console {

HostConsoles::~HostConsoles() { Close(); }

void HostConsoles::Close() {
  if (!endpoint_) return;
  keyboard_.Remove(*endpoint_);
  endpoint_.reset();
}

platform::ConsoleOpening HostConsoles::Listen(const std::string& directory, int node) {
  Close();
  platform::ConsoleOpening opening;
  const platform::console_socket::SocketPlace place =
      platform::console_socket::PrepareSocketDirectory(directory);
  opening.path = platform::console_socket::ConsoleSocketPath(place.directory, node);
  if (!place.refusal.empty()) {
    opening.problem = place.refusal + ", so no console socket is made there";
    return opening;
  }
  auto made = ConsoleEndpoint::Open(opening.path, screen_, clock_, termination_, [this] { screen_.Flush(); });
  if (!made.endpoint) {
    opening.problem = made.problem;
    return opening;
  }
  endpoint_ = std::move(made.endpoint);
  keyboard_.Add(*endpoint_);
  opening.outcome = endpoint_->listening() ? platform::ConsoleOpening::Outcome::kListening
                                           : platform::ConsoleOpening::Outcome::kHeld;
  return opening;
}

void HostConsoles::Release() {
  if (endpoint_) endpoint_->Release();
}

void HostConsoles::SetStatus(int node, const std::string& caller_name, bool page_waiting) {
  if (endpoint_) endpoint_->SetStatus(node, caller_name, page_waiting);
}

void HostConsoles::SetActivity(const platform::DoorStatus& status) {
  if (endpoint_) endpoint_->SetActivity(status);
}

bool HostConsoles::CanRunProgram(platform::KeySource console) const {
  return endpoint_ && !console.own_terminal() && endpoint_->CanRunProgramOn(console.console);
}

platform::ProcessResult HostConsoles::RunProgram(platform::KeySource console,
                                                 const platform::ChildProgram& program) {
  if (!CanRunProgram(console)) return platform::ProcessResult{false, 0, 5};
  return endpoint_->RunProgramOn(console.console, program, termination_);
}

platform::ServedMeanwhile HostConsoles::Meanwhile() {
  if (!endpoint_) return {};
  return endpoint_->Meanwhile();
}

void HostConsoles::Tone(int frequency_hz) {
  if (endpoint_) endpoint_->Tone(frequency_hz);
}

std::unique_ptr<platform::ConsoleService> MakeHostConsoles(platform::Screen& screen,
                                                           platform::MergedKeyboard& keyboard,
                                                           const platform::Clock& clock,
                                                           const platform::Termination& termination) {
  return std::make_unique<HostConsoles>(screen, keyboard, clock, termination);
}

}  // namespace vel::sysop_console
