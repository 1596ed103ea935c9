#pragma once
// The real host's consoles (RealHostOptions::consoles, for the door): the
// door's console endpoint, once it listens, shows the host's screen, types
// into the host's keyboard and sounds the host's tones.

#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/ConsoleService.h"
#include "platform/MergedKeyboard.h"
#include "platform/Screen.h"
#include "platform/Termination.h"
#include "sysop_console/ConsoleEndpoint.h"

namespace vel::sysop_console {

class HostConsoles final : public platform::ConsoleService {
 public:
  HostConsoles(platform::Screen& screen, platform::MergedKeyboard& keyboard, const platform::Clock& clock,
               const platform::Termination& termination)
      : screen_(screen), keyboard_(keyboard), clock_(clock), termination_(termination) {}
  ~HostConsoles() override;
  HostConsoles(const HostConsoles&) = delete;
  HostConsoles& operator=(const HostConsoles&) = delete;

  platform::ConsoleOpening Listen(const std::string& directory, int node) override;
  void Release() override;
  void SetStatus(int node, const std::string& caller_name, bool page_waiting) override;
  void SetActivity(const platform::DoorStatus& status) override;
  bool CanRunProgram(platform::KeySource console) const override;
  platform::ProcessResult RunProgram(platform::KeySource console,
                                     const platform::ChildProgram& program) override;
  platform::ServedMeanwhile Meanwhile() override;

  void Tone(int frequency_hz) override;

 private:
  void Close();

  platform::Screen& screen_;
  platform::MergedKeyboard& keyboard_;
  const platform::Clock& clock_;
  const platform::Termination& termination_;
  std::unique_ptr<ConsoleEndpoint> endpoint_;
};

// For RealHostOptions::consoles.
std::unique_ptr<platform::ConsoleService> MakeHostConsoles(platform::Screen& screen,
                                                           platform::MergedKeyboard& keyboard,
                                                           const platform::Clock& clock,
                                                           const platform::Termination& termination);

}  // namespace vel::sysop_console
