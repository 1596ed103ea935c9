#pragma once
// The node directory of a process test that runs the built door (directly,
// or behind velmora-door-host): a fresh temporary directory, removed with
// everything in it afterwards, that holds Velmora.Cfg and PAGE.VEL from the
// start, so that the door gets past its start-up. A test rewrites the
// configuration with WriteConfig, adds its own files with Write (WriteDoor32
// for a socket door), runs the door with path() as its directory and reads
// back what the door wrote with Read:
//
//   DoorDirectory dir_{PagingConfig(20)};
//   ... run the door in dir_.path() ...
//   EXPECT_NE(dir_.Read("VELMORA.LOG").find("SysOp Chatted"), std::string::npos);

#include <cstdint>
#include <string>
#include <string_view>

#include "common/ConfigRecord.h"
#include "platform/testing/TempDirectory.h"
#include "tests/support/FileContents.h"

namespace vel::door::testing {

// The defaults with a DOOR32.SYS drop file, the one velmora-door-host writes
// and the one that can name an inherited socket.
ConfigRecord Door32Config();
// Door32Config with a page of `page_seconds`, allowed at every slot of the
// week so that it runs whatever the clock says.
ConfigRecord PagingConfig(std::int16_t page_seconds);
// Paging allowed at every slot of the week.
void AllowPagingAllWeek(ConfigRecord& config);

// The built door: VELMORA_BUILD_DIR's, or else the one in the build tree
// this test program belongs to.
std::string DoorProgram();

// Any other file: ReadFileText(path).
using platform::testing::ReadFileText;

class DoorDirectory {
 public:
  static constexpr std::string_view kTune = "TONE 440 100\r\n";

  explicit DoorDirectory(const ConfigRecord& config = Door32Config(), std::string_view tune = kTune);

  // Host path, without a trailing "/".
  const std::string& path() const { return dir_.path(); }
  std::string File(std::string_view name) const;

  void WriteConfig(const ConfigRecord& config) const;
  void Write(std::string_view name, std::string_view bytes) const;
  // DOOR32.SYS for Ann Lee on node 2 of Test BBS, her line the inherited
  // descriptor `handle` ("0" when there is none).
  void WriteDoor32(std::string_view handle) const;
  std::string Read(std::string_view name) const { return ReadFileText(File(name)); }

 private:
  platform::testing::TempDirectory dir_;
};

}  // namespace vel::door::testing
