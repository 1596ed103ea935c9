// Velmora.Cfg, Macro.Cfg (both layouts) and NoPage.Cfg: the same bytes read
// as each of them, from an open file as the programs read them. Every record
// written back from what was read must read as the same record.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/ConfigRecord.h"
#include "common/MacroEntry.h"
#include "common/NoPageRecord.h"
#include "fuzz/ScratchFiles.h"

using namespace vel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFiles scratch;
  const std::span<const std::uint8_t> bytes(data, size);

  ConfigRecord config = ReadConfigRecord(bytes);
  if (size >= kConfigRecordSize) {
    auto file = scratch.Holding(kConfigFileName, bytes, platform::OpenMode::kRead);
    if (ReadConfigRecordFrom(file) != config) std::abort();
  }
  if (ReadConfigRecord(WriteConfigRecord(config)) != config) std::abort();
  ChatBorderSetNumber(config.chatBorder);
  config.pageHours.CountAllowed();

  auto macros = scratch.Holding(kMacroFileName, bytes, platform::OpenMode::kRead);
  for (const MacroEntry& entry : ReadMacroEntries(macros)) {
    if (ReadMacroEntry(WriteMacroEntry(entry)) != entry) std::abort();
  }
  for (std::size_t at = 0; at + kPreviousMacroRecordSize <= size; at += kPreviousMacroRecordSize) {
    const MacroEntry entry = ReadPreviousMacroEntry(bytes.subspan(at, kPreviousMacroRecordSize));
    if (ReadMacroEntry(WriteMacroEntry(entry)) != entry) std::abort();
  }

  auto quiet = scratch.Holding(kNoPageFileName, bytes, platform::OpenMode::kRead);
  for (const NoPageRecord& record : ReadNoPageRecords(quiet)) {
    if (ReadNoPageRecord(WriteNoPageRecord(record)) != record) std::abort();
  }
  return 0;
}
