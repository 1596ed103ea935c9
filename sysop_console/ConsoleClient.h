#pragma once
// The console program's end of a door's console socket (on Windows its pipe).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/Termination.h"
#include "platform/Waiter.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "sysop_console/ConsoleProtocol.h"

namespace vel::sysop_console {

class ConsoleClient final : public platform::WaitSource {
 public:
  // nullptr when no door answers at path, or when what answers runs as
  // another user than this one or root (refusal then says so, naming the
  // path and that user): it could read the SysOp's keys and write to his
  // terminal.
  // termination: the host's, which the connection's calls heed.
  static std::unique_ptr<ConsoleClient> Connect(const std::string& path,
                                                const platform::Termination& termination,
                                                std::string* refusal = nullptr);
  ~ConsoleClient() override;
  ConsoleClient(const ConsoleClient&) = delete;
  ConsoleClient& operator=(const ConsoleClient&) = delete;

  // Readable when the door sends (or goes).
  int WaitHandle() const override { return link_->WaitHandle(); }
  // Takes what the door has sent, without waiting; false once the door has
  // closed the connection or sent something that makes no sense.
  bool Poll();
  std::optional<Frame> Next() { return reader_.Next(); }
  // Waits up to timeout_ms for the next frame (listings, the first Hello).
  std::optional<Frame> WaitFrame(int timeout_ms);

  // False when the door is gone.
  bool Send(FrameType type, std::span<const std::uint8_t> payload = {});

 private:
  explicit ConsoleClient(std::unique_ptr<platform::console_socket::ConsoleLink> link)
      : link_(std::move(link)) {}
  std::unique_ptr<platform::console_socket::ConsoleLink> link_;
  FrameReader reader_;
};

}  // namespace vel::sysop_console
