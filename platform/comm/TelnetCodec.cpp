#include "platform/comm/TelnetCodec.h"

#include <string_view>

namespace vel::platform::comm {
namespace {

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;

constexpr std::uint8_t kEcho = 1;
constexpr std::uint8_t kSuppressGoAhead = 3;
constexpr std::uint8_t kBinary = 0;

// The door echoes and runs character at a time in 8-bit; everything else
// the peer offers or asks for is refused.
bool WeWill(std::uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}
bool PeerMay(std::uint8_t option) { return option == kSuppressGoAhead || option == kBinary; }

void Send(std::string& reply, std::uint8_t verb, std::uint8_t option) {
  reply += static_cast<char>(kIac);
  reply += static_cast<char>(verb);
  reply += static_cast<char>(option);
}

}  // namespace

void TelnetCodec::TakeData(std::uint8_t byte, std::string& data) {
  if (after_cr_ && (byte == '\0' || byte == '\n')) {
    after_cr_ = false;
    return;
  }
  after_cr_ = byte == '\r';
  data += static_cast<char>(byte);
}

// A request is answered only when it changes what is on.
void TelnetCodec::Negotiate(std::uint8_t verb, std::uint8_t option, std::string& reply) {
  switch (verb) {
    case kDo:
      if (!WeWill(option)) {
        Send(reply, kWont, option);
      } else if (!we_do_[option]) {
        we_do_[option] = true;
        Send(reply, kWill, option);
      }
      break;
    case kDont:
      if (we_do_[option]) {
        we_do_[option] = false;
        Send(reply, kWont, option);
      }
      break;
    case kWill:
      if (!PeerMay(option)) {
        Send(reply, kDont, option);
      } else if (!peer_does_[option]) {
        peer_does_[option] = true;
        Send(reply, kDo, option);
      }
      break;
    case kWont:
      if (peer_does_[option]) {
        peer_does_[option] = false;
        Send(reply, kDont, option);
      }
      break;
    default:
      break;
  }
}

void TelnetCodec::Decode(std::span<const std::uint8_t> wire, std::string& data, std::string& reply) {
  for (const std::uint8_t byte : wire) {
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kCommand;
        } else {
          TakeData(byte, data);
        }
        break;
      case State::kCommand:
        if (byte == kIac) {
          TakeData(byte, data);
          state_ = State::kData;
        } else if (byte >= kWill && byte <= kDont) {
          verb_ = byte;
          state_ = State::kOption;
        } else {
          // NOP, GA and the other commands mean nothing to the door.
          state_ = byte == kSb ? State::kSubnegotiation : State::kData;
        }
        break;
      case State::kOption:
        Negotiate(verb_, byte, reply);
        state_ = State::kData;
        break;
      case State::kSubnegotiation:
        // A subnegotiation (window size, terminal type) is passed over up to IAC SE.
        if (byte == kIac) state_ = State::kSubnegotiationCommand;
        break;
      case State::kSubnegotiationCommand:
        state_ = byte == kSe ? State::kData : State::kSubnegotiation;
        break;
    }
  }
}

// Runs without a 0xFF go on the wire as one copy each.
void TelnetCodec::Encode(std::span<const std::uint8_t> data, std::string& wire) const {
  constexpr char kIacChar = static_cast<char>(kIac);
  std::string_view rest(reinterpret_cast<const char*>(data.data()), data.size());
  for (std::size_t at = rest.find(kIacChar); at != std::string_view::npos; at = rest.find(kIacChar)) {
    wire.append(rest.substr(0, at + 1));
    wire += kIacChar;
    rest.remove_prefix(at + 1);
  }
  wire.append(rest);
}

}  // namespace vel::platform::comm
