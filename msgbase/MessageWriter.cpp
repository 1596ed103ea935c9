#include "msgbase/MessageWriter.h"

#include <algorithm>

#include "msgbase/HudsonWriter.h"
#include "msgbase/JamWriter.h"

namespace vel::msgbase {
namespace {

constexpr std::size_t kMaxPathAfterLetter = 128;

}  // namespace

std::unique_ptr<MessageWriter> CreateMessageWriter(std::string_view base_path, platform::FileSystem& files,
                                                   platform::Clock& clock) {
  if (base_path.empty()) return nullptr;
  std::unique_ptr<MessageWriter> writer;
  switch (base_path.front()) {
    case 'H':
    case 'h':
      writer = std::make_unique<HudsonWriter>(files, clock);
      break;
    case 'J':
    case 'j':
      writer = std::make_unique<JamWriter>(files, clock);
      break;
    default:
      return nullptr;
  }
  writer->SetBasePath(base_path.substr(1, std::min(kMaxPathAfterLetter, base_path.size() - 1)));
  return writer;
}

}  // namespace vel::msgbase
