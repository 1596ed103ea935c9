/*
 * Picks a message writer by the first letter of a base path and gives it the rest, and formats
 * local times as the date and time texts that messages carry.
 */
#include "msgbase/MessageWriter.h"

#include <algorithm>

#include "msgbase/HudsonWriter.h"
#include "msgbase/JamWriter.h"
#include "platform/Clock.h"

namespace vel::msgbase {
namespace {

constexpr std::size_t kMaxPathAfterLetter = 128;

// Keeps the last two digits, filled with a zero: 7 gives "07", 123 gives "23".
std::string TwoDigits(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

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
  // The letter is not passed on, so "J" alone sets an empty path; characters past the limit are
  // dropped without an error.
  writer->SetBasePath(base_path.substr(1, std::min(kMaxPathAfterLetter, base_path.size() - 1)));
  return writer;
}

std::string MessageDateText(const platform::LocalTime& time) {
  return TwoDigits(time.month) + "-" + TwoDigits(time.day) + "-" + TwoDigits(time.year % 100);
}

std::string MessageTimeText(const platform::LocalTime& time) {
  return TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second);
}

}  // namespace vel::msgbase
