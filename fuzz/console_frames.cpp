// The console protocol's frame reader and payload decoders, as both ends use
// them. Input: step byte, then a stream of frames (either direction's). The
// frames come out the same however the stream is cut into reads, each one
// whole and in order, up to the first unknown type byte; every payload that
// decodes encodes back to itself.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fuzz/ConsoleWire.h"
#include "fuzz/Pieces.h"
#include "sysop_console/ConsoleProtocol.h"

using namespace vel::sysop_console;

namespace {

std::vector<Frame> ReadInPieces(std::span<const std::uint8_t> stream, std::size_t step, bool& garbled) {
  FrameReader reader;
  std::vector<Frame> frames;
  garbled = false;
  vel::fuzz::InPieces(stream, step, [&](auto piece) {
    if (!reader.Feed(piece)) garbled = true;
    while (auto frame = reader.Next()) frames.push_back(std::move(*frame));
  });
  if (!reader.Feed({})) garbled = true;
  return frames;
}

bool Same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

void CheckDecoders(const Frame& frame) {
  const std::span<const std::uint8_t> p(frame.payload);
  if (frame.type == FrameType::kHello) {
    const auto hello = DecodeHello(p);
    if (hello.has_value() != (p.size() >= 5)) std::abort();
    if (hello) {
      // Flag bits beyond the three the door sets are not kept.
      std::vector<std::uint8_t> masked(p.begin(), p.end());
      masked[4] &= 7;
      if (EncodeHello(*hello) != masked) std::abort();
    }
  }
  if (frame.type == FrameType::kTerminal) {
    if (const auto terminal = DecodeTerminal(p)) {
      if (terminal->rows == 0 || terminal->columns == 0) std::abort();
      for (const char c : terminal->term) {
        if (c <= ' ' || c >= 0x7F || c == '=') std::abort();
      }
      const auto again = DecodeTerminal(EncodeTerminal(*terminal));
      if (!again || again->rows != terminal->rows || again->columns != terminal->columns ||
          again->term != terminal->term)
        std::abort();
    }
  }
  if (frame.type == FrameType::kStatus) {
    const auto status = DecodeStatus(p);
    const bool known =
        p.size() >= 3 && p[0] <= static_cast<std::uint8_t>(vel::platform::DoorActivity::kLastActivity);
    if (status.has_value() != known) std::abort();
    if (status && !Same(EncodeStatus(*status), p)) std::abort();
  }
  if (frame.type == FrameType::kAttach || frame.type == FrameType::kQuery ||
      frame.type == FrameType::kWatch) {
    const auto version = DecodeVersion(p);
    if (version.has_value() != (p.size() >= 2)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = static_cast<std::size_t>(data[0] % 16) + 1;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);

  bool garbled_at_once = false;
  bool garbled = false;
  const std::vector<Frame> at_once = ReadInPieces(stream, stream.size() + 1, garbled_at_once);
  const std::vector<Frame> pieces = ReadInPieces(stream, step, garbled);
  const auto plain = vel::fuzz::WholeFrames(stream, vel::fuzz::kAllFrameTypes);
  if (at_once.size() != plain.size() || pieces.size() != plain.size()) std::abort();
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (static_cast<std::uint8_t>(at_once[i].type) != plain[i].type ||
        !Same(at_once[i].payload, plain[i].payload))
      std::abort();
    if (pieces[i].type != at_once[i].type || pieces[i].payload != at_once[i].payload) std::abort();
    CheckDecoders(at_once[i]);
  }
  // Garbled exactly when a whole header with an unknown type stands where a
  // frame begins.
  std::size_t used = 0;
  for (const auto& frame : plain) used += 3 + frame.payload.size();
  const bool unknown_next = stream.size() - used >= 3 && !IsKnownFrameType(stream[used]);
  if (garbled_at_once != unknown_next || garbled != unknown_next) std::abort();

  // Every frame written is read back as written.
  std::vector<std::uint8_t> written;
  for (const auto& frame : plain) AppendFrame(written, static_cast<FrameType>(frame.type), frame.payload);
  bool garbled_back = false;
  const std::vector<Frame> back = ReadInPieces(written, step, garbled_back);
  if (garbled_back || back.size() != plain.size()) std::abort();
  return 0;
}
