#pragma once
// The telnet protocol on the caller's socket, as a plain object fed bytes:
// commands and option negotiations are answered and removed, CR NUL and
// CR LF from the caller become one CR, and every 0xFF sent is doubled.

#include <cstdint>
#include <span>
#include <string>

struct telnet_t;
union telnet_event_t;

namespace vel::platform::comm {

class TelnetCodec {
 public:
  TelnetCodec();
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  // Bytes from the wire: the caller's data is appended to data, answers to
  // the peer's negotiations (to be sent as they are) to reply.
  void Decode(std::span<const std::uint8_t> wire, std::string& data, std::string& reply);
  // The door's bytes as they go on the wire.
  void Encode(std::span<const std::uint8_t> data, std::string& wire);

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void TakeData(const char* bytes, std::size_t size);

  telnet_t* telnet_ = nullptr;
  std::string* data_ = nullptr;
  std::string* wire_ = nullptr;
  bool after_cr_ = false;
};

}  // namespace vel::platform::comm
