#include "doorio/DisplayChunker.h"

#include <algorithm>
#include <cstring>
#include <utility>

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
std::size_t CarryPoint(std::string_view s) {
  for (std::size_t i = DisplayChunker::kCarryFrom - 1; i < s.size(); ++i) {
    if (s[i] != kEsc) continue;
    if (i + 1 == s.size() || s[i + 1] == '[') return i;
  }
  return std::string::npos;
}

// Where the first line end (CR LF or LF CR) wholly inside the first `limit`
// characters ends, or npos. Every line end holds an LF, so only LFs are
// looked for; an LF's CR before it ends a line sooner than one after it.
std::size_t LineEndIn(std::string_view text, std::size_t limit) {
  limit = std::min(limit, text.size());
  std::size_t at = 0;
  while (at < limit) {
    const void* found = std::memchr(text.data() + at, '\n', limit - at);
    if (found == nullptr) return std::string_view::npos;
    const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (lf > 0 && text[lf - 1] == '\r') return lf;
    if (lf + 1 < limit && text[lf + 1] == '\r') return lf + 1;
    at = lf + 1;
  }
  return std::string_view::npos;
}

}  // namespace

// A piece that lies wholly in the text is given as part of it, uncopied;
// only one that runs on into the next read is gathered.
std::optional<DisplayChunk> DisplayChunker::Add(std::string_view& text) {
  if (!chunk_.empty()) return AddToGathered(text);
  if (const std::size_t end = LineEndIn(text, kMaxChunk); end != std::string_view::npos) {
    const DisplayChunk piece{text.substr(0, end - 1), 1};
    text.remove_prefix(end + 1);
    return piece;
  }
  if (text.size() < kMaxChunk) {
    chunk_.assign(text);
    text = {};
    return std::nullopt;
  }
  const std::size_t carry =
      kind_ == DisplayKind::kAnsi ? CarryPoint(text.substr(0, kMaxChunk)) : std::string_view::npos;
  const std::size_t cut = carry == std::string_view::npos ? kMaxChunk : carry;
  const DisplayChunk piece{text.substr(0, cut), 0};
  text.remove_prefix(cut);
  return piece;
}

// Only a line end or a full piece completes one: the characters before
// either are taken in one piece.
std::optional<DisplayChunk> DisplayChunker::AddToGathered(std::string_view& text) {
  while (!text.empty()) {
    const std::size_t room = kMaxChunk - chunk_.size();
    const std::string_view part = text.substr(0, room);
    const auto end = std::find_if(part.begin(), part.end(), [](char c) { return c == '\r' || c == '\n'; });
    const bool line_end = end != part.end();
    const std::size_t taken = static_cast<std::size_t>(end - part.begin()) + (line_end ? 1 : 0);
    chunk_.append(text.substr(0, taken));
    text.remove_prefix(taken);
    if (!line_end && chunk_.size() < kMaxChunk) return std::nullopt;
    if (std::optional<DisplayChunk> piece = Complete()) return piece;
  }
  return std::nullopt;
}

// The piece is chunk_ up to end; what starts at next begins the next one.
DisplayChunk DisplayChunker::Take(std::size_t end, std::size_t next, int line_ends) {
  std::swap(piece_, chunk_);
  chunk_.assign(std::string_view(piece_).substr(next));
  piece_.resize(end);
  return DisplayChunk{piece_, line_ends};
}

std::optional<DisplayChunk> DisplayChunker::Complete() {
  const std::size_t size = chunk_.size();
  if (EndsWithLineEnd(chunk_)) return Take(size - 2, size, 1);
  if (size < kMaxChunk) return std::nullopt;
  const std::size_t cut = kind_ == DisplayKind::kAnsi ? CarryPoint(chunk_) : std::string::npos;
  if (cut == std::string::npos) return Take(size, size, 0);
  return Take(cut, cut, 0);
}

std::optional<DisplayChunk> DisplayChunker::Finish() {
  if (chunk_.empty()) return std::nullopt;
  return Take(chunk_.size(), chunk_.size(), 0);
}

}  // namespace vel::doorio
