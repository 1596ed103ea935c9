#pragma once
// Records of a shared file (Macro.Cfg, NoPage.Cfg) held under the lock every
// writer of the file takes (record::RecordLock), from the moment the SysOp
// picks them until they are written back in place: a door defining a macro
// meanwhile passes over a held record and takes another, so neither change
// is lost, and the file is never replaced by a copy. The records are read
// again once held, so what the SysOp edits is what the file holds now.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace vel::config_tool {

// A door holds a record only for the moment of one write; another VelConf
// for as long as its SysOp edits: give up after about a second.
inline constexpr int kHoldAttempts = 20;
inline constexpr std::int64_t kHoldRetryDelay_ms = 50;

class HeldRecords {
 public:
  // Opens the file for reading and writing and takes the lock of `count`
  // records from `first`, trying again on the clock while another holds any
  // of them.
  HeldRecords(const platform::FileSystem& files, platform::Clock& clock, std::string_view name,
              std::size_t record_size, std::size_t first, std::size_t count = 1);
  HeldRecords(const HeldRecords&) = delete;
  HeldRecords& operator=(const HeldRecords&) = delete;

  bool held() const { return lock_.has_value(); }
  // Why the records are not held (the file cannot be opened for writing, or
  // another node kept them), for the SysOp.
  const std::string& problem() const { return problem_; }
  // The open file; only while held().
  platform::File& file() { return *file_; }

 private:
  std::optional<platform::File> file_;
  // Declared after the file: given back before the file closes.
  std::optional<record::RecordLock> lock_;
  std::string problem_;
};

}  // namespace vel::config_tool
