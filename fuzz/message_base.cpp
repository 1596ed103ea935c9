// A message base whose files another program has garbled: the five Hudson
// files or the three JAM files, and two messages appended to it. Input: a
// flag byte (bit 0: JAM; bit 1: the sizes below count records, so that the
// files agree with each other; bit 2: the JAM signature is put in place),
// a 16-bit size per file, then the bytes the files are filled from. Whatever
// the files hold, the writer must answer with a status; and once it has
// written a message, the base must take the next one too (or be full).

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz/ScratchFiles.h"
#include "msgbase/JamRecords.h"
#include "msgbase/MessageWriter.h"
#include "platform/VirtualClock.h"

using namespace vel;

namespace {

struct BaseFile {
  const char* name;
  std::size_t record_size;  // the size unit when the sizes count records
};

constexpr std::array<BaseFile, 5> kHudsonFiles{
    {{"msginfo.bbs", 0}, {"msghdr.bbs", 187}, {"msgidx.bbs", 3}, {"msgtoidx.bbs", 36}, {"msgtxt.bbs", 256}}};
constexpr std::array<BaseFile, 3> kJamFiles{{{"base.jhr", 1}, {"base.jdt", 1}, {"base.jdx", 8}}};

constexpr std::size_t kHudsonInfoSize = 406;
constexpr std::size_t kJamHeaderSize = 1024;

int PostOne(msgbase::MessageWriter& writer) {
  if (const int opened = writer.OpenBase(); opened != msgbase::status::kOk) return opened;
  writer.StartMessage();
  writer.AddKludge("\x01PID: Velmora v3.80");
  writer.AddLine("Hello");
  writer.SetFrom("John Doe");
  writer.SetTo("Sysop");
  writer.SetSubject("Reason");
  writer.SetDate("06-01-98");
  writer.SetTime("12:00");
  writer.SetPrivate(true);
  writer.SetLocal(true);
  const int written = writer.WriteMessage();
  writer.CloseBase();
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFiles scratch;
  const bool jam = size > 0 && (data[0] & 1) != 0;
  const std::span<const BaseFile> files = jam ? std::span<const BaseFile>(kJamFiles) : kHudsonFiles;
  const std::size_t header = 1 + 2 * files.size();
  if (size < header) return 0;
  const bool agreeing = (data[0] & 2) != 0;
  const std::span<const std::uint8_t> pool(data + header, size - header);

  const std::string dir = scratch.path() + "/BASE";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  std::size_t from = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::size_t length = data[1 + 2 * i] | static_cast<std::size_t>(data[2 + 2 * i]) << 8;
    if (agreeing) {
      const bool fixed = i == 0;
      length = fixed ? (jam ? kJamHeaderSize + length % 64 : kHudsonInfoSize)
                     : (length % 16) * files[i].record_size;
      if (!jam && (i == 2 || i == 3)) length = (data[3] | data[4] << 8) % 16 * files[i].record_size;
    }
    std::vector<std::uint8_t> bytes(length, 0);
    for (std::size_t k = 0; k < length && from < pool.size(); ++k) bytes[k] = pool[from++];
    if (jam && i == 0 && (data[0] & 4) != 0 && bytes.size() >= 4) {
      std::copy(msgbase::jam::kSignature.begin(), msgbase::jam::kSignature.end(), bytes.begin());
    }
    scratch.Put("BASE/" + std::string(files[i].name), bytes);
  }

  platform::VirtualClock clock;
  const std::string base_path = jam ? "J" + dir + "/BASE" : "H001" + dir + "/";
  const auto writer = msgbase::CreateMessageWriter(base_path, scratch.files(), clock);
  if (!writer) std::abort();
  if (PostOne(*writer) != msgbase::status::kOk) return 0;
  const int next = PostOne(*writer);
  if (next != msgbase::status::kOk && next != msgbase::status::kBaseFull) std::abort();
  return 0;
}
