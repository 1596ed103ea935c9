// The caller's line on a COM port: what the modem's side sends ends the
// door's wait and is received, and what the door sends reaches it. Needs
// two COM ports wired to each other: VELMORA_TEST_COM_PAIR="9 10" names
// them (scripts/windows-test.sh links a pseudo-terminal pair there under
// Wine); skipped otherwise.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "platform/Screen.h"
#include "platform/win32/Win32SerialLine.h"
#include "platform/win32/Win32Waiter.h"
#include "win32/QuietWait.h"

namespace vel::platform::win32 {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Win32SerialLine, TheModemsBytesEndTheWaitAndTheDoorsReachTheModem) {
  int door_port = 0;
  int modem_port = 0;
  char pair[32] = {};
  if (::GetEnvironmentVariableA("VELMORA_TEST_COM_PAIR", pair, sizeof pair) == 0 ||
      !(std::istringstream(pair) >> door_port >> modem_port)) {
    GTEST_SKIP() << "VELMORA_TEST_COM_PAIR names no two wired COM ports";
  }
  NoEnd end;
  auto line = SerialLine::Open("\\\\.\\COM" + std::to_string(door_port), 38400, false, end);
  ASSERT_NE(line, nullptr);
  const std::wstring modem_name = L"\\\\.\\COM" + std::to_wstring(modem_port);
  HANDLE modem =
      ::CreateFileW(modem_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(modem, INVALID_HANDLE_VALUE);
  COMMTIMEOUTS quick{MAXDWORD, 0, 5000, 0, 0};
  ::SetCommTimeouts(modem, &quick);
  EXPECT_TRUE(line->Carrier());

  NoKeys keys;
  Screen screen;
  Win32Waiter waiter(keys, end, screen);
  waiter.Watch(*line);
  DWORD count = 0;
  ::WriteFile(modem, "RING", 4, &count, nullptr);
  std::string got;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.size() < 4 && std::chrono::steady_clock::now() < give_up) {
    waiter.WaitForInput(1000);
    while (auto b = line->Receive()) got += static_cast<char>(*b);
  }
  EXPECT_EQ(got, "RING");

  line->Transmit(Bytes("ATA\r"));
  line->FlushOutput();
  std::string sent(16, '\0');
  ::ReadFile(modem, sent.data(), static_cast<DWORD>(sent.size()), &count, nullptr);
  EXPECT_EQ(sent.substr(0, count), "ATA\r");
  waiter.Unwatch(*line);
  ::CloseHandle(modem);
}

}  // namespace
}  // namespace vel::platform::win32
