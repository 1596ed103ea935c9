// The message text file the external editor leaves, read line by line as
// the door posts it. No line may hold a line end or Ctrl-Z or be longer than
// 255 characters, and every other byte must come out in some line, except a
// byte-order mark at the start of the file.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "fuzz/ScratchFiles.h"
#include "msgbase/MessageTextReader.h"

using namespace vel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFiles scratch;
  auto file = scratch.Holding("MSGTMP", std::span(data, size), platform::OpenMode::kRead);
  msgbase::MessageTextReader reader(file);
  std::size_t characters = 0;
  std::size_t lines = 0;
  while (const auto line = reader.NextLine()) {
    if (++lines > size) std::abort();
    if (line->size() > msgbase::MessageTextReader::kMaxLine) std::abort();
    if (line->find_first_of("\r\n\x1a") != std::string::npos) std::abort();
    characters += line->size();
  }
  std::size_t text_bytes = 0;
  const std::size_t first =
      platform::StartsWithByteOrderMark(std::span(data, size)) ? platform::kUtf8ByteOrderMark.size() : 0;
  for (std::size_t i = first; i < size; ++i)
    text_bytes += data[i] != '\r' && data[i] != '\n' && data[i] != 26 ? 1 : 0;
  if (characters != text_bytes) std::abort();
  return 0;
}
