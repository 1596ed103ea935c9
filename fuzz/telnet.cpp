// The telnet codec on the caller's socket. Input: the wire bytes from the
// caller, cut into several reads at the positions the first byte names. The
// door's answers to negotiations may never outgrow what the caller sent, and
// the caller's data must survive the door's own encoding unchanged, apart
// from CR NUL and CR LF becoming one CR.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/Pieces.h"
#include "platform/comm/TelnetCodec.h"

using vel::platform::comm::TelnetCodec;

namespace {

std::string CollapseLineEnds(const std::string& text) {
  std::string out;
  bool after_cr = false;
  for (const char c : text) {
    if (after_cr && (c == '\0' || c == '\n')) {
      after_cr = false;
      continue;
    }
    after_cr = c == '\r';
    out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = static_cast<std::size_t>(data[0] % 16) + 1;
  const std::span<const std::uint8_t> wire(data + 1, size - 1);

  TelnetCodec peer;
  std::string received;
  std::string reply;
  vel::fuzz::InPieces(wire, step, [&](auto piece) { peer.Decode(piece, received, reply); });
  if (reply.size() > wire.size()) std::abort();

  // The door's bytes on the wire and back through a fresh codec.
  TelnetCodec door;
  TelnetCodec caller;
  std::string encoded;
  door.Encode(wire, encoded);
  std::string decoded;
  std::string answer;
  caller.Decode(std::span(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size()), decoded,
                answer);
  if (decoded != CollapseLineEnds(std::string(wire.begin(), wire.end()))) std::abort();
  if (!answer.empty()) std::abort();
  return 0;
}
