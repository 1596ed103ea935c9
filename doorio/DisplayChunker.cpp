#include "doorio/DisplayChunker.h"

namespace vel::doorio {
namespace {

constexpr char kEsc = 27;

bool EndsWithLineEnd(const std::string& s) {
  if (s.size() < 2) return false;
  const char a = s[s.size() - 2];
  const char b = s.back();
  return (a == '\r' && b == '\n') || (a == '\n' && b == '\r');
}

// The first sequence start in positions kCarryFrom..kMaxChunk. An ESC in the
// very last position counts too, since its "[" may be the next character of
// the file.
std::size_t CarryPoint(const std::string& s) {
  for (std::size_t i = DisplayChunker::kCarryFrom - 1; i < s.size(); ++i) {
    if (s[i] != kEsc) continue;
    if (i + 1 == s.size() || s[i + 1] == '[') return i;
  }
  return std::string::npos;
}

}  // namespace

DisplayChunk DisplayChunker::Take(std::string carried) {
  carried.reserve(kMaxChunk);
  return DisplayChunk{std::exchange(chunk_, std::move(carried)), 0};
}

std::optional<DisplayChunk> DisplayChunker::Complete() {
  if (EndsWithLineEnd(chunk_)) {
    chunk_.resize(chunk_.size() - 2);
    DisplayChunk line = Take();
    line.line_ends = 1;
    return line;
  }
  if (chunk_.size() < kMaxChunk) return std::nullopt;
  const std::size_t cut = kind_ == DisplayKind::kAnsi ? CarryPoint(chunk_) : std::string::npos;
  if (cut == std::string::npos) return Take();
  std::string carried = chunk_.substr(cut);
  chunk_.resize(cut);
  return Take(std::move(carried));
}

std::optional<DisplayChunk> DisplayChunker::Finish() {
  if (chunk_.empty()) return std::nullopt;
  return DisplayChunk{std::exchange(chunk_, {}), 0};
}

}  // namespace vel::doorio
