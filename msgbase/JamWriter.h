#pragma once
// The writer of a JAM message base: the header file (.JHR), the text file
// (.JDT) and the index file (.JDX) with a common base name; the last-read
// file (.JLR) is never touched, and a missing base is not created (only the
// empty text file of an otherwise empty base).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "msgbase/JamRecords.h"
#include "msgbase/MessageWriter.h"
#include "platform/Files.h"

namespace vel::msgbase {

class JamWriter final : public MessageWriter {
 public:
  static constexpr std::size_t kMaxBasePath = 124;
  // Text beyond this waits in a spill file until WriteMessage.
  static constexpr std::size_t kTextBufferSize = 4000;
  static constexpr std::size_t kSubfieldAreaSize = 4000;
  static constexpr std::size_t kSpillCopyChunk = 4001;

  JamWriter(platform::FileSystem& files, platform::Clock& clock);
  ~JamWriter() override;

  void SetBasePath(std::string_view path) override;
  int OpenBase() override;
  int CloseBase() override;
  void StartMessage() override;
  void AddKludge(std::string_view line) override;
  void AddLine(std::string_view line) override;
  void SetFrom(std::string_view name) override;
  void SetTo(std::string_view name) override;
  void SetSubject(std::string_view text) override;
  void SetDate(std::string_view mm_dd_yy) override;
  void SetTime(std::string_view hh_mm) override;
  void SetPrivate(bool on) override;
  void SetLocal(bool on) override;
  int WriteMessage() override;

  const std::string& base_path() const { return base_path_; }
  // The temporary file holding text beyond the buffer, while there is one.
  const std::optional<std::string>& spill_file_name() const { return spill_name_; }

 private:
  void AppendChar(std::uint8_t ch);
  void SpillBuffer();
  void DiscardSpill() noexcept;
  int CheckBase();
  int AppendUnderLock();
  void AppendText(platform::File& jdt);

  platform::FileSystem& files_;
  platform::Clock& clock_;
  std::string base_path_;
  std::optional<platform::File> jhr_;
  std::optional<platform::File> jdt_;
  std::optional<platform::File> jdx_;
  jam::BaseHeader base_header_;
  jam::MessageHeader header_;
  std::vector<std::uint8_t> subfields_;
  std::string to_;
  std::string from_;
  std::string subject_;
  std::string date_;
  std::string time_;
  std::vector<std::uint8_t> text_buffer_;
  std::uint32_t text_length_ = 0;
  std::uint32_t spilled_length_ = 0;
  std::optional<platform::File> spill_;
  std::optional<std::string> spill_name_;
  // A spill file that could not be made or written: the message is refused.
  int text_error_ = 0;
  bool line_open_ = false;
};

}  // namespace vel::msgbase
