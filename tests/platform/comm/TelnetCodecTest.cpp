// Telnet on the caller's socket: what reaches the door and what goes out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/comm/TelnetCodec.h"

namespace vel::platform::comm {
namespace {

using namespace std::string_literals;

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// What a BSD telnet client sends on connecting, then a window size.
const std::string kClientOpening =
    "\xff\xfd\x03"                            // DO SGA
    "\xff\xfb\x18"                            // WILL TTYPE
    "\xff\xfb\x1f"                            // WILL NAWS
    "\xff\xfb\x20"                            // WILL TSPEED
    "\xff\xfb\x21"                            // WILL LFLOW
    "\xff\xfb\x22"                            // WILL LINEMODE
    "\xff\xfb\x27"                            // WILL NEW-ENVIRON
    "\xff\xfd\x05"                            // DO STATUS
    "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s;  // SB NAWS 80x24 SE

TEST(TelnetCodec, WhatTheCallerTyped) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // arriving one after another
    std::string data;
  };
  const Case cases[] = {
      {"a client's negotiation is stripped", {kClientOpening + "hi" + "\xff\xfd\x01"}, "hi"},
      {"CR NUL is one CR", {"a\r\0b"s}, "a\rb"},
      {"CR LF is one CR", {"a\r\nb"}, "a\rb"},
      {"a lone LF stays", {"a\nb"}, "a\nb"},
      {"CR and NUL in separate reads", {"a\r", std::string("\0", 1), "b"}, "a\rb"},
      {"doubled 0xFF is one 0xFF",
       {"\xff\xff"
        "x"},
       "\xff"
       "x"},
      {"command split across reads",
       {"a\xff", "\xfb",
        "\x01"
        "b"},
       "ab"},
      {"IAC NOP and GA are dropped",
       {"a\xff\xf1\xff\xf9"
        "b"},
       "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetCodec codec;
    std::string data, reply;
    for (const std::string& piece : c.pieces) codec.Decode(Bytes(piece), data, reply);
    EXPECT_EQ(data, c.data);
  }
}

TEST(TelnetCodec, RefusesWhatItDoesNotDoAndAgreesToCharacterMode) {
  TelnetCodec codec;
  std::string data, reply;
  codec.Decode(Bytes(kClientOpening), data, reply);
  EXPECT_NE(reply.find("\xff\xfb\x03"), std::string::npos);  // WILL SGA
  EXPECT_NE(reply.find("\xff\xfe\x1f"), std::string::npos);  // DONT NAWS
  EXPECT_NE(reply.find("\xff\xfe\x22"), std::string::npos);  // DONT LINEMODE
  reply.clear();
  codec.Decode(Bytes("\xff\xfd\x01"), data, reply);  // DO ECHO
  EXPECT_EQ(reply, "\xff\xfb\x01");
}

// Each request is answered once, only when it changes what is on, so a peer
// that answers every answer too does not loop with the door.
TEST(TelnetCodec, AnswersARequestOnlyWhenItChangesAnOption) {
  struct Case {
    const char* name;
    std::vector<std::string> requests;  // one after another
    std::vector<std::string> replies;   // the reply to each
  };
  const Case cases[] = {
      {"DO ECHO again", {"\xff\xfd\x01", "\xff\xfd\x01"}, {"\xff\xfb\x01", ""}},
      {"DONT ECHO after DO ECHO, then DONT again",
       {"\xff\xfd\x01", "\xff\xfe\x01", "\xff\xfe\x01"},
       {"\xff\xfb\x01", "\xff\xfc\x01", ""}},
      {"DONT of what was never on", {"\xff\xfe\x03"}, {""}},
      {"WILL SGA twice, then WONT",
       {"\xff\xfb\x03", "\xff\xfb\x03", "\xff\xfc\x03"},
       {"\xff\xfd\x03", "", "\xff\xfe\x03"}},
      {"WILL ECHO: the caller does not echo", {"\xff\xfb\x01"}, {"\xff\xfe\x01"}},
      {"DO of an unknown option, each time refused",
       {"\xff\xfd\x18", "\xff\xfd\x18"},
       {"\xff\xfc\x18", "\xff\xfc\x18"}},
      {"WONT of what was never on", {"\xff\xfc\x18"}, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetCodec codec;
    for (std::size_t i = 0; i < c.requests.size(); ++i) {
      std::string data, reply;
      codec.Decode(Bytes(c.requests[i]), data, reply);
      EXPECT_EQ(reply, c.replies[i]) << "request " << i;
      EXPECT_EQ(data, "");
    }
  }
}

// A subnegotiation is passed over whole, its doubled 0xFF and a lone IAC
// that is not SE included, however the reads split it.
TEST(TelnetCodec, PassesOverASubnegotiationSplitAcrossReads) {
  TelnetCodec codec;
  std::string data, reply;
  for (const std::string& piece : {"a\xff\xfa\x18\x00xt\xff"s, "\xffm\xff\x01"s, "x\xff"s,
                                   "\xf0"
                                   "b"s}) {
    codec.Decode(Bytes(piece), data, reply);
  }
  EXPECT_EQ(data, "ab");
  EXPECT_EQ(reply, "");
}

TEST(TelnetCodec, DoublesEveryIacSent) {
  TelnetCodec codec;
  std::string wire;
  codec.Encode(Bytes("a\xff"
                     "b\xff\xff"),
               wire);
  EXPECT_EQ(wire,
            "a\xff\xff"
            "b\xff\xff\xff\xff");
}

TEST(TelnetCodec, FullByteRangeSurvivesARoundTrip) {
  std::string all;
  for (int i = 1; i < 256; ++i) {
    if (i != '\r') all += static_cast<char>(i);
  }
  TelnetCodec sender, receiver;
  std::string wire, data, reply;
  sender.Encode(Bytes(all), wire);
  receiver.Decode(Bytes(wire), data, reply);
  EXPECT_EQ(data, all);
}

}  // namespace
}  // namespace vel::platform::comm
