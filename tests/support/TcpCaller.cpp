/*
 * Waits for text from the connection and strips what is not text from it. The waits share one loop
 * that tests a condition on received_, which only grows, and calls ReadSome for more bytes. The
 * strippers work on a copy in two passes, telnet commands first and then escape codes, so
 * received_ keeps the raw bytes.
 */
#include "tests/support/TcpCaller.h"

#include <chrono>

namespace vel::platform::testing {

template <typename Arrived>
bool TcpCaller::ReadUntilArrived(Arrived arrived) {
  // The condition is tested before reading, so text that came earlier succeeds at once. wait_ms_
  // bounds each read, not the whole wait: any arrival starts it afresh.
  while (!arrived()) {
    if (!ReadSome(wait_ms_)) return false;
  }
  return true;
}

bool TcpCaller::ReadUntil(const std::string& text) {
  return ReadUntilArrived([&] { return received_.find(text) != std::string::npos; });
}

bool TcpCaller::ReadUntilPlain(const std::string& text) {
  return ReadUntilArrived([&] { return PlainCallerText(received_).find(text) != std::string::npos; });
}

bool TcpCaller::ReadUntilReceived(const std::function<bool(const std::string& received)>& arrived) {
  return ReadUntilArrived([&] { return arrived(received_); });
}

void TcpCaller::ReadFor(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // The remaining time is worked out again for each read, so steady arrivals cannot stretch the
    // total.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return;
  }
}

std::string WithoutTelnet(std::string_view received) {
  constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;
  std::string text;
  for (std::size_t i = 0; i < received.size(); ++i) {
    const auto c = static_cast<unsigned char>(received[i]);
    if (c != kIac) {
      text += received[i];
      continue;
    }
    if (i + 1 >= received.size()) break;
    const auto command = static_cast<unsigned char>(received[i + 1]);
    if (command == kIac) {
      // A doubled IAC stands for one data byte of 255.
      text += received[++i];
    } else if (command == kSb) {
      while (i + 1 < received.size() && !(static_cast<unsigned char>(received[i]) == kIac &&
                                          static_cast<unsigned char>(received[i + 1]) == kSe))
        ++i;
      // The loop stopped on the IAC of IAC SE; this steps to SE and the for loop's own step passes
      // it.
      ++i;
    } else {
      // WILL to DONT carry an option byte: for 255 251 1, i moves by 2 here and by 1 in the loop,
      // three bytes in all.
      i += (command >= kWill && command <= kDont) ? 2 : 1;
    }
  }
  return text;
}

std::string PlainCallerText(std::string_view received) {
  const std::string bytes = WithoutTelnet(received);
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // Starts past '[', which itself lies in the range of final bytes. In ESC[1;31m the scan
      // stops at 'm', and the loop's step drops it.
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~')) ++i;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

std::string TcpCaller::ReceivedText() const { return WithoutTelnet(received_); }

}  // namespace vel::platform::testing
