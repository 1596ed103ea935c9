// Page tunes: the tune file read line by line as the page loop and VelPlay
// read it (twice round, to pass the wrap to the first line), every line
// parsed into a step; the input is also parsed as one line on its own. A
// step may only hold numbers a tune can name.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "common/PageTune.h"
#include "fuzz/ScratchFiles.h"

using namespace vel;

namespace {

void Check(const TuneStep& step) {
  if (step.frequency_hz < 0 || step.frequency_hz > kMaxTuneNumber) std::abort();
  if (step.duration_cs < 0 || step.duration_cs > kMaxTuneNumber) std::abort();
  if (step.command == TuneCommand::kNone && step != TuneStep{}) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFiles scratch;
  Check(ParseTuneLine(std::string_view(reinterpret_cast<const char*>(data), size)));

  static const platform::NoTermination never;
  TuneReader tune(scratch.Holding("TUNE.VEL", std::span(data, size), platform::OpenMode::kRead), never);
  // A file holds at most one line per byte; the second round starts over.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t lines = 0; lines <= size; ++lines) {
      const std::string line = tune.NextLine();
      if (line.size() > TuneReader::kMaxLineLength) std::abort();
      Check(ParseTuneLine(line));
      if (tune.at_end()) break;
    }
    if (!tune.at_end()) std::abort();
  }
  return 0;
}
