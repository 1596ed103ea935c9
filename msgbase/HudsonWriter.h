#pragma once
// The writer of a Hudson message base: MSGINFO.BBS, MSGHDR.BBS, MSGTXT.BBS,
// MSGIDX.BBS and MSGTOIDX.BBS in one directory, shared by all nodes. A new
// base is created when none of the five files exists, with lower-case names
// as the Linux message readers and tossers expect them; a base that another
// node is creating at that moment is waited for.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "msgbase/HudsonRecords.h"
#include "msgbase/MessageWriter.h"
#include "platform/Files.h"

namespace vel::msgbase {

class HudsonWriter final : public MessageWriter {
 public:
  // A message text may grow to the number of blocks a header can count.
  static constexpr std::size_t kMaxTextBlocks = 65535;
  static constexpr std::size_t kInitialTextBlocks = 64;
  // Messages are refused once the text file holds more blocks than this.
  static constexpr std::uint64_t kTextFileFullBlocks = 65280;

  HudsonWriter(platform::FileSystem& files, platform::Clock& clock);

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

  int board() const { return board_; }
  const std::string& directory() const { return directory_; }

 private:
  // In the order the base is opened.
  enum BaseFile { kIndex, kToIndex, kText, kHeader, kInfo, kFileCount };

  std::string PathOf(BaseFile file) const;
  int CreateBase();
  bool LooksBeingCreated() const;
  int TryOpenBase();
  int CheckBase();
  void AppendChar(std::uint8_t ch);
  int AppendUnderLock();
  void CommitAll();

  platform::FileSystem& files_;
  platform::Clock& clock_;
  std::string directory_;
  int board_ = 0;
  std::array<std::optional<platform::File>, kFileCount> base_;
  bool is_open_ = false;
  hudson::MsgInfo info_;
  hudson::MsgHeader header_;
  std::vector<std::uint8_t> text_;  // blocks of 256 bytes
  std::size_t block_ = 1;           // counted from 1
  std::size_t block_length_ = 0;
  bool at_line_start_ = true;
};

}  // namespace vel::msgbase
