#pragma once
// A whole door run in a test host: the configuration, drop files and control
// files of a case written into the host's directory, then RunDoor.

#include <string>
#include <string_view>
#include <vector>

#include "common/ConfigRecord.h"
#include "platform/testing/TestHost.h"

namespace vel::door::testing {

// Thursday 5 March 1998, 09:07:03.
platform::LocalTime ScenarioStart();

class DoorScenario {
 public:
  DoorScenario();

  platform::testing::TestHost& host() { return host_; }
  ConfigRecord config = DefaultConfigRecord();

  void WriteConfig(std::string_view path = "Velmora.Cfg");
  // Lines joined with CR LF, the last one ended too.
  void WriteLines(std::string_view path, const std::vector<std::string>& lines);
  void WriteDorinfo(std::string_view dir = "", std::string_view first = "JOHN",
                    std::string_view last = "SMITH");
  void WriteExitInfo(std::string_view dir, std::size_t size, std::uint16_t speed = 14400,
                     std::string_view location = "Springfield", std::uint16_t time_limit = 42);

  int Run(const std::vector<std::string>& args);
  // Console lines after the three title lines.
  std::vector<std::string> Messages();
  std::vector<std::string> Console();
  std::string Log(std::string_view path = "VELMORA.LOG") const;

 private:
  platform::testing::TestHost host_;
};

std::vector<std::string> LogLines(const std::string& text);
// The log's lines with each stamp "> 05-Mar 09:07:03" of the scenario's day
// shown as "> stamp": the seconds depend on how long the caller's line took
// to open.
std::vector<std::string> UnstampedLogLines(const std::string& text);

}  // namespace vel::door::testing
