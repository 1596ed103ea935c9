#pragma once
// VelConv's lines as plain text on a stream, for a run without a terminal of
// its own (output piped or redirected, no terminal at all): the report of
// what happened to Velmora.Cfg must reach the SysOp in every case. Line ends
// become "\n"; colours, carriage returns, backspaces and bells are dropped;
// every other byte is written as the UTF-8 form of its code page 437 glyph.

#include <cstdint>
#include <ostream>

#include "platform/Screen.h"

namespace vel::converter {

class PlainTextConsole final : public platform::ScreenRenderer {
 public:
  explicit PlainTextConsole(std::ostream& out) : out_(out) {}

  void OnTeletype(std::uint8_t ch, std::uint8_t attr) override;
  void Flush() override { out_.flush(); }

 private:
  std::ostream& out_;
};

}  // namespace vel::converter
