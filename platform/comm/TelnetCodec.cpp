#include "platform/comm/TelnetCodec.h"

#include <libtelnet.h>

#include <new>
#include <string_view>

namespace vel::platform::comm {
namespace {

// The door echoes and runs character at a time in 8-bit; everything else the
// peer offers or asks for is refused.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

TelnetCodec::TelnetCodec() {
  telnet_ = telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this);
  if (telnet_ == nullptr) throw std::bad_alloc();
}

TelnetCodec::~TelnetCodec() { telnet_free(telnet_); }

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  auto& codec = *static_cast<TelnetCodec*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      codec.TakeData(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      if (codec.wire_ != nullptr) codec.wire_->append(event->data.buffer, event->data.size);
      break;
    default:
      break;
  }
}

void TelnetCodec::TakeData(const char* bytes, std::size_t size) {
  if (data_ == nullptr) return;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (after_cr_ && (c == '\0' || c == '\n')) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = c == '\r';
    *data_ += c;
  }
}

void TelnetCodec::Decode(std::span<const std::uint8_t> wire, std::string& data, std::string& reply) {
  data_ = &data;
  wire_ = &reply;
  telnet_recv(telnet_, reinterpret_cast<const char*>(wire.data()), wire.size());
  data_ = nullptr;
  wire_ = nullptr;
}

// Runs without a 0xFF go on the wire as one copy each.
void TelnetCodec::Encode(std::span<const std::uint8_t> data, std::string& wire) {
  constexpr char kIac = static_cast<char>(TELNET_IAC);
  std::string_view rest(reinterpret_cast<const char*>(data.data()), data.size());
  for (std::size_t at = rest.find(kIac); at != std::string_view::npos; at = rest.find(kIac)) {
    wire.append(rest.substr(0, at + 1));
    wire += kIac;
    rest.remove_prefix(at + 1);
  }
  wire.append(rest);
}

}  // namespace vel::platform::comm
