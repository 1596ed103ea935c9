#pragma once
// A new, empty JAM base "sysop" in a directory, as a tosser creates it (the
// base header and empty text and index files), for the message base
// benchmarks. Header only: every .cpp in bench/ is a benchmark program.

#include <fstream>
#include <string>

#include "msgbase/JamRecords.h"
#include "msgbase/RecordBytes.h"

namespace vel::bench {

inline void CreateSysopJamBase(const std::string& dir) {
  msgbase::jam::BaseHeader header;
  header.signature = msgbase::jam::kSignature;
  header.base_msg_num = 1;
  const auto bytes = msgbase::EncodeAs<msgbase::jam::BaseHeaderLayout>(header);
  std::ofstream(dir + "/sysop.jhr", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::ofstream(dir + "/sysop.jdt", std::ios::binary);
  std::ofstream(dir + "/sysop.jdx", std::ios::binary);
}

}  // namespace vel::bench
