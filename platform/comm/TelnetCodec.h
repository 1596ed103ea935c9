#pragma once
// The telnet protocol on the caller's socket, as a plain object fed bytes:
// commands and option negotiations are answered and removed, CR NUL and
// CR LF from the caller become one CR, and every 0xFF sent is doubled.
// Written for both hosts (no telnet library is built for Windows).

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vel::platform::comm {

class TelnetCodec {
 public:
  // Bytes from the wire: the caller's data is appended to data, answers to
  // the peer's negotiations (to be sent as they are) to reply. A command
  // split across calls is taken whole.
  void Decode(std::span<const std::uint8_t> wire, std::string& data, std::string& reply);
  // The door's bytes as they go on the wire.
  void Encode(std::span<const std::uint8_t> data, std::string& wire) const;

 private:
  enum class State { kData, kCommand, kOption, kSubnegotiation, kSubnegotiationCommand };
  void TakeData(std::uint8_t byte, std::string& data);
  void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& reply);

  State state_ = State::kData;
  std::uint8_t verb_ = 0;  // WILL, WONT, DO or DONT awaiting its option
  bool after_cr_ = false;
  // Which options are on, so that a repeated request is not answered
  // again (answering every one would loop with a peer that does the same).
  std::array<bool, 256> we_do_{};
  std::array<bool, 256> peer_does_{};
};

}  // namespace vel::platform::comm
