// The caller's socket on Windows: what the caller types reaches the door
// through the one wait, telnet is answered, output is gathered until the
// door blocks (or 32 KB have piled up), and a caller who hangs up, stops
// reading or is hung up on reads as a lost carrier.

// Winsock before windows.h, as its header asks.
#include <winsock2.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/Screen.h"
#include "platform/win32/Win32SocketLine.h"
#include "platform/win32/Win32WaitHandle.h"
#include "platform/win32/Win32Waiter.h"
#include "win32/LoopbackPair.h"
#include "win32/QuietWait.h"

namespace vel::platform::win32 {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A TCP connection on 127.0.0.1: the caller's end and the door's.
class Win32SocketLineTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(winsock_.ready());
    pair_ = std::make_unique<LoopbackPair>();
    ASSERT_TRUE(pair_->connected());
    caller_ = pair_->caller();
    door_ = pair_->door();
  }
  void TearDown() override {
    line_.reset();
    pair_.reset();
  }
  SocketLine& Open(bool telnet = false, std::int64_t stall_limit_ms = 10'000) {
    line_ = std::make_unique<SocketLine>(door_, telnet, false, end_, stall_limit_ms);
    waiter_.Watch(*line_);
    return *line_;
  }
  void CallerSends(const std::string& text) const {
    ::send(caller_, text.data(), static_cast<int>(text.size()), 0);
  }
  // What the caller has been sent, waiting up to ms for the first of it.
  std::string CallerReads(int ms = 5'000) const {
    std::string got;
    WSAPOLLFD p{caller_, POLLRDNORM, 0};
    while (::WSAPoll(&p, 1, got.empty() ? ms : 50) > 0) {
      char buffer[65536];
      const int n = ::recv(caller_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, n);
    }
    return got;
  }
  std::string ReceiveAll() const {
    std::string got;
    while (auto b = line_->Receive()) got += static_cast<char>(*b);
    return got;
  }
  // Waits up to ms for the line's input; the milliseconds it took.
  std::int64_t Wait(std::int64_t ms) {
    const auto start = std::chrono::steady_clock::now();
    waiter_.WaitForInput(ms);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
  }

  void CallerHangsUp() { pair_->CallerHangsUp(); }

 protected:
  WinsockUse winsock_;
  std::unique_ptr<LoopbackPair> pair_;
  SOCKET caller_ = INVALID_SOCKET;
  SOCKET door_ = INVALID_SOCKET;
  NoEnd end_;
  NoKeys keys_;
  Screen screen_;
  Win32Waiter waiter_{keys_, end_, screen_};
  std::unique_ptr<SocketLine> line_;
};

TEST_F(Win32SocketLineTest, WhatTheCallerTypesEndsTheWaitAndIsReceived) {
  SocketLine& line = Open();
  EXPECT_FALSE(line.DataReady());
  CallerSends("hello");
  EXPECT_LT(Wait(30'000), 30'000);
  // The whole of it may take more than one wait to arrive.
  std::string got = ReceiveAll();
  while (got.size() < 5 && Wait(5'000) < 5'000) got += ReceiveAll();
  EXPECT_EQ(got, "hello");
  EXPECT_TRUE(line.Carrier());
}

TEST_F(Win32SocketLineTest, ATelnetCallersNegotiationIsAnsweredAndNeverReceived) {
  SocketLine& line = Open(true);
  CallerSends(
      "\xff\xfd\x01"  // DO ECHO
      "a\r\n");
  std::string got;
  while (got.size() < 2 && Wait(5'000) < 5'000) got += ReceiveAll();
  EXPECT_EQ(got, "a\r");
  // The answer goes out as the door blocks next.
  Wait(20);
  EXPECT_EQ(CallerReads(), "\xff\xfb\x01");
  line.Transmit(Bytes("\xff"));
  line.FlushOutput();
  EXPECT_EQ(CallerReads(), "\xff\xff");
}

TEST_F(Win32SocketLineTest, OutputIsGatheredUntilTheDoorBlocksOrABufferIsFull) {
  SocketLine& line = Open();
  line.Transmit(Bytes("one "));
  line.Transmit(Bytes("screen"));
  EXPECT_EQ(CallerReads(100), "") << "nothing before the door blocks";
  Wait(20);
  EXPECT_EQ(CallerReads(), "one screen");
  const std::string full(comm::LineTraffic::kGatherLimit, 'x');
  line.Transmit(Bytes(full));
  std::string got;
  while (got.size() < full.size()) {
    const std::string more = CallerReads();
    if (more.empty()) break;
    got += more;
  }
  EXPECT_EQ(got.size(), full.size()) << "a full buffer leaves at once";
}

TEST_F(Win32SocketLineTest, EachWayTheCallGoesReadsAsALostCarrier) {
  struct Case {
    const char* what;
    std::function<void(Win32SocketLineTest&, SocketLine&)> end;
  };
  const Case cases[] = {
      {"the caller hangs up",
       [](Win32SocketLineTest& t, SocketLine&) {
         t.CallerHangsUp();
         t.Wait(5'000);
       }},
      {"the door drops DTR", [](Win32SocketLineTest&, SocketLine& line) { line.SetDtr(false); }},
      {"the caller stops reading",
       [](Win32SocketLineTest&, SocketLine& line) {
         const std::string screen(1 << 20, 's');
         for (int i = 0; i < 64 && line.Carrier(); ++i) line.Transmit(Bytes(screen));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    SocketLine& line = Open(false, 300);
    ASSERT_TRUE(line.Carrier());
    const auto start = std::chrono::steady_clock::now();
    c.end(*this, line);
    EXPECT_FALSE(line.Carrier());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
}

TEST_F(Win32SocketLineTest, ALineLentToAChildIsNotWatchedUntilItComesBack) {
  SocketLine& line = Open();
  const auto lent = line.LendToChild();
  ASSERT_TRUE(lent);
  EXPECT_EQ(lent->in_fd, static_cast<int>(door_));
  EXPECT_EQ(line.WaitHandle(), -1);
  line.ReturnFromChild();
  EXPECT_NE(line.WaitHandle(), -1);
  CallerSends("k");
  std::string got;
  while (got.empty() && Wait(5'000) < 5'000) got += ReceiveAll();
  EXPECT_EQ(got, "k");
}

}  // namespace
}  // namespace vel::platform::win32
