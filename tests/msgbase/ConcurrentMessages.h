#pragma once
// The messages of the concurrency test: what writer process w posts as its
// message i, known to the writer program and to the test that checks the
// bases afterwards.

#include <string>
#include <vector>

namespace vel::msgbase::testing {

inline constexpr int kConcurrentWriters = 8;
inline constexpr int kMessagesPerWriter = 200;

inline std::string ConcurrentSubject(int writer, int message) {
  return "Message " + std::to_string(writer) + "/" + std::to_string(message);
}

inline std::string ConcurrentTo(int writer) { return "Sysop " + std::to_string(writer); }

// Lengths vary so that Hudson messages take one to several blocks and every
// 25th JAM text outgrows the 4000-byte buffer.
inline std::vector<std::string> ConcurrentLines(int writer, int message) {
  std::vector<std::string> lines = {ConcurrentSubject(writer, message)};
  const int count = message % 25 == 0 ? 30 : 1 + (message * 7 + writer * 3) % 12;
  for (int line = 0; line < count; ++line) {
    lines.push_back(std::string(static_cast<std::size_t>(40 + (line * 31 + message) % 200),
                                static_cast<char>('a' + (writer + line + message) % 26)));
  }
  return lines;
}

inline std::string ConcurrentText(int writer, int message) {
  std::string text;
  for (const std::string& line : ConcurrentLines(writer, message)) text += line + "\r";
  return text;
}

}  // namespace vel::msgbase::testing
