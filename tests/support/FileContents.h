#pragma once
// What a file holds, for the tests that read back what a program wrote:
// empty when it is missing or cannot be read.

#include <cstdint>
#include <string>
#include <vector>

namespace vel::platform::testing {

std::string ReadFileText(const std::string& path);
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

}  // namespace vel::platform::testing
