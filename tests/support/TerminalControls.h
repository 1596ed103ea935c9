#pragma once
// What a terminal would act on in a text meant to be shown as it stands:
// a C0 control byte other than the line end, DEL, a C1 control as a UTF-8
// character (U+0080-U+009F), or a byte outside a UTF-8 sequence (a raw 0x9B
// is CSI to an 8-bit terminal). Checked independently of the code that
// makes such text, so the tests of that code have their own judge.

#include <cstddef>
#include <optional>
#include <string_view>

namespace vel::platform::testing {

// The offset of the first such byte, or nothing when the text is clean.
std::optional<std::size_t> FirstTerminalControl(std::string_view text);

}  // namespace vel::platform::testing
