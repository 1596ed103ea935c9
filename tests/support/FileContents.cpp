/*
 * Both readers copy the file's bytes through stream-buffer iterators in binary mode, so white
 * space, line ends and zero bytes all arrive as stored.
 */
#include "tests/support/FileContents.h"

#include <fstream>
#include <iterator>

namespace vel::platform::testing {

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vel::platform::testing
