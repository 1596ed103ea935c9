// Posting the editor's text files into a fresh Hudson or JAM base, with the
// directive lines a caller may type. Input: a flag byte (bit 0: JAM, bit 1:
// tear line, bit 2: alias, bit 3: public), a byte that says where the text
// is cut into two files, then the text. Whatever the text holds, every file
// with a line to show must be posted into the configured base under the
// caller's own name with each of its text lines (the directive lines taken
// out), every other file kept aside unposted, and nothing may be left or
// written elsewhere.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "fuzz/ScratchFiles.h"
#include "msgbase/BaseReader.h"
#include "msgbase/JamRecords.h"
#include "msgbase/MessagePosting.h"
#include "msgbase/MessageTextReader.h"
#include "platform/VirtualClock.h"

using namespace vel;

namespace {

bool IsDirective(std::string_view line) {
  if (line.size() < 2 || line[0] != '%') return false;
  return std::string_view("AaFfDdOoEePpSsTt").find(line[1]) != std::string_view::npos;
}

// The message text a file must give: its lines, each ended by CR, without
// the directives, and the tear line and origin when configured; nothing when
// no line holds more than blanks.
std::optional<std::string> ExpectedText(fuzz::ScratchFiles& scratch, std::string_view name,
                                        const ConfigRecord& config) {
  auto file = scratch.files().Open(name, platform::OpenMode::kRead);
  msgbase::MessageTextReader reader(file);
  std::string text;
  bool shown = false;
  while (const auto line = reader.NextLine()) {
    if (IsDirective(*line)) continue;
    text += *line + "\r";
    shown = shown || line->find_first_not_of(" \t") != std::string::npos;
  }
  if (!shown) return std::nullopt;
  if (config.useTearline) text += "--- Velmora v3.80\r * Origin: " + config.originLine.str() + "\r";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static fuzz::ScratchFiles scratch;
  const bool jam = (data[0] & 1) != 0;
  const std::string base_dir = scratch.path() + "/BASE";
  // Texts kept aside by the input before go too.
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
    std::filesystem::remove_all(entry);
  std::filesystem::create_directory(base_dir);

  ConfigRecord config = DefaultConfigRecord();
  config.sysopName = "System Operator";
  config.sysopAlias = "Sysop";
  config.originLine = "Origin";
  config.useTearline = (data[0] & 2) != 0;
  config.aliasUsage = (data[0] & 4) != 0;
  config.messageAttribute = (data[0] & 8) != 0 ? 64 : 72;
  config.useJamBase = jam;
  config.boardNumber = 1;
  if (jam) {
    msgbase::testing::CreateJamBase(base_dir, "sysop", 1);
    config.msgBasePath = base_dir + "/SYSOP";
  } else {
    config.msgBasePath = base_dir;
  }

  const std::span<const std::uint8_t> text(data + 2, size - 2);
  const std::size_t cut = text.size() * data[1] / 256;
  scratch.Put("MSGTMP1", text.first(cut));
  scratch.Put("MSGTMP2", text.subspan(cut));
  std::vector<std::string> expected;
  std::size_t empty = 0;
  for (const char* name : {"MSGTMP1", "MSGTMP2"}) {
    if (auto expected_text = ExpectedText(scratch, name, config)) {
      expected.push_back(std::move(*expected_text));
    } else {
      ++empty;
    }
  }

  platform::VirtualClock clock;
  std::size_t written = 0;
  const auto posted = msgbase::PostMessageFiles(scratch.files(), clock, msgbase::PostingSettingsFrom(config),
                                                {"JOHN doe", "Reason"}, [&] { ++written; });
  if (posted.size() != 2 || written != expected.size()) std::abort();
  std::size_t kept = 0;
  for (const auto& file : posted) {
    if (file.outcome == msgbase::PostOutcome::kEmptyText && !file.kept_as.empty() && !file.erased) {
      ++kept;
    } else if (file.outcome != msgbase::PostOutcome::kWritten || file.status != 0 || !file.erased) {
      std::abort();
    }
  }
  if (kept != empty) std::abort();
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    if (entry.path() != base_dir && !entry.path().filename().string().starts_with("Unposted-")) std::abort();
  }

  if (jam) {
    const auto base = msgbase::testing::ReadJamBase(base_dir, "sysop");
    if (expected.empty() && !base) return 0;
    if (!base || base->messages.size() != expected.size()) std::abort();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const auto& message = base->messages[i];
      if (message.Subfield(msgbase::jam::subfield::kSenderName) != "John Doe") std::abort();
      if (message.text != expected[i]) std::abort();
    }
  } else {
    const auto base = msgbase::testing::ReadHudsonBase(base_dir);
    if (expected.empty() && !base) return 0;
    if (!base || base->messages.size() != expected.size()) std::abort();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const auto& message = base->messages[i];
      if (message.from != "John Doe" || message.board != 1) std::abort();
      if (message.text != "\x01PID: Velmora v3.80\r" + expected[i]) std::abort();
    }
  }
  return 0;
}
