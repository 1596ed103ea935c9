/*
 * Polls a file through WaitUntil, reading it whole at each look; the overload for a plain text
 * turns it into a search condition.
 */
#include "tests/support/WaitUntil.h"

#include "tests/support/FileContents.h"

namespace vel::platform::testing {

std::string WaitForFileText(const std::string& path, const std::function<bool(const std::string&)>& done,
                            std::int64_t timeout_ms) {
  std::string text;
  WaitUntil(
      [&] {
        // Kept outside the lambda so that the last reading is returned even when time runs out.
        text = ReadFileText(path);
        return done(text);
      },
      timeout_ms);
  return text;
}

std::string WaitForFileText(const std::string& path, const std::string& text, std::int64_t timeout_ms) {
  return WaitForFileText(
      path, [&](const std::string& now) { return now.find(text) != std::string::npos; }, timeout_ms);
}

}  // namespace vel::platform::testing
