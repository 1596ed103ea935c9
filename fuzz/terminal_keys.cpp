// The SysOp's terminal key decoder, fed bytes with the time between them.
// Input: one flag byte (bit 0: the terminal speaks UTF-8), then pairs of
// (byte, milliseconds since the previous byte).

#include <cstdint>
#include <cstdlib>

#include "platform/terminal/TerminalKeyDecoder.h"

using vel::platform::terminal::TerminalKeyDecoder;

namespace {

// An extended key is 0 and its scan code; a reader takes both or neither.
void TakeKeys(TerminalKeyDecoder& decoder) {
  while (decoder.HasKey()) {
    if (decoder.NextKey() != 0) continue;
    if (!decoder.HasKey()) std::abort();
    decoder.NextKey();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TerminalKeyDecoder decoder((data[0] & 1) != 0);
  std::int64_t now_ms = 0;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    now_ms += data[i + 1];
    const auto result = decoder.Feed(data[i], now_ms);
    const auto deadline = decoder.deadline_ms();
    if ((result == TerminalKeyDecoder::Result::kNeedMore) != deadline.has_value()) std::abort();
    if (deadline && *deadline <= now_ms) std::abort();
    TakeKeys(decoder);
  }
  // Once the terminal has gone quiet, nothing may wait any longer.
  if (const auto deadline = decoder.deadline_ms()) decoder.Advance(*deadline);
  if (decoder.deadline_ms()) std::abort();
  TakeKeys(decoder);
  return 0;
}
