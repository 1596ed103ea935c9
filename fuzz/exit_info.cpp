// EXITINFO.BBS as the door keeps it: read from the open file, written back
// and read again. What the door writes back must read as what it read, and
// writing that again must give the same bytes.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "door/base/ExitInfoRecord.h"
#include "fuzz/ScratchFiles.h"

using namespace vel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFiles scratch;
  door::ExitInfoFile exit_info;
  exit_info.Attach(scratch.Holding("EXITINFO.BBS", std::span(data, size), platform::OpenMode::kReadWrite));
  const auto first = door::WriteExitInfoBytes(exit_info.record());
  exit_info.Write();
  exit_info.Reread();
  if (door::WriteExitInfoBytes(exit_info.record()) != first) std::abort();
  exit_info.Close();

  const auto again = door::WriteExitInfoBytes(door::ReadExitInfo(first));
  if (again != first) std::abort();
  return 0;
}
