#include "platform/PseudoTerminalChild.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include "platform/testing/TempDirectory.h"
#include "tests/support/WaitUntil.h"

namespace vel::platform {
namespace {

// Reads what the child shows into `shown` until it holds `text`.
bool ReadUntil(PseudoTerminalChild& child, const std::string& text, std::string& shown) {
  return testing::WaitUntil([&] {
    char buffer[4096];
    const ssize_t n = read(child.master_fd(), buffer, sizeof buffer);
    if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
    return shown.find(text) != std::string::npos;
  });
}

// Everything the child shows until it has ended and its terminal is closed.
std::string ReadUntilEnd(PseudoTerminalChild& child) {
  std::string shown;
  // The limit keeps a child that does not end from hanging the run; the text so far is returned
  // and the caller's checks then fail on it.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < give_up) {
    pollfd pfd{child.master_fd(), POLLIN, 0};
    poll(&pfd, 1, 100);
    char buffer[4096];
    const ssize_t n = read(child.master_fd(), buffer, sizeof buffer);
    if (n > 0) {
      shown.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    // EAGAIN from a running child means no output yet, not the end.
    if (n < 0 && errno == EAGAIN && !child.Ended()) continue;
    // Both conditions are needed. A child may have ended with output still in the terminal, and a
    // background program may hold the terminal open after it. Linux reports the closed far side as
    // an error other than EAGAIN, so that counts as the end just as 0 does.
    if (child.Ended() && (n == 0 || (n < 0 && errno != EAGAIN))) break;
  }
  return shown;
}

std::unique_ptr<PseudoTerminalChild> StartShell(const std::string& script, TerminalSize size = {30, 100},
                                                const std::string& term = "vt220") {
  // Starts at -1 so that the 0 checked below must have been set by Start().
  int error = -1;
  auto child = PseudoTerminalChild::Start(ChildProgram{{"sh", "-c", script}}, size, term, error);
  EXPECT_EQ(error, 0);
  return child;
}

TEST(PseudoTerminalChild, TheProgramHasATerminalOfItsOwnWithTheSizeAndTypeAskedFor) {
  // A descriptor the parent leaves open across exec, as the caller's line is.
  int line[2];
  ASSERT_EQ(pipe(line), 0);
  const std::string line_fd = std::to_string(line[1]);
  auto child = StartShell(
      "tty; stty size; echo \"TERM=$TERM\"; "
      // A controlling terminal: /dev/tty opens.
      "test -r /dev/tty && echo ctty; "
      "if test -e /proc/$$/fd/" +
      line_fd + "; then echo inherited; else echo 'line withheld'; fi; exit 4");
  close(line[0]);
  close(line[1]);
  ASSERT_NE(child, nullptr);
  const std::string shown = ReadUntilEnd(*child);
  EXPECT_NE(shown.find("/dev/pts/"), std::string::npos) << shown;
  EXPECT_NE(shown.find("30 100"), std::string::npos) << shown;
  EXPECT_NE(shown.find("TERM=vt220"), std::string::npos) << shown;
  EXPECT_NE(shown.find("ctty"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r\nline withheld\r\n"), std::string::npos) << "line ends as a terminal shows them\n"
                                                                    << shown;
  EXPECT_TRUE(child->Ended());
  EXPECT_EQ(child->exit_code(), 4);
}

TEST(PseudoTerminalChild, TypedKeysResizeAndInterruptReachTheProgram) {
  auto child = StartShell(
      "trap 'stty size' WINCH; read line; echo \"got $line\"; "
      "trap 'echo interrupted; exit 9' INT; echo waiting; while :; do sleep 0.05; done");
  ASSERT_NE(child, nullptr);
  std::string shown;
  ASSERT_EQ(write(child->master_fd(), "abc\r", 4), 4);
  ASSERT_TRUE(ReadUntil(*child, "waiting", shown)) << shown;
  child->Resize({40, 120});
  ASSERT_TRUE(ReadUntil(*child, "40 120", shown)) << "the new size, told by SIGWINCH\n" << shown;
  ASSERT_EQ(write(child->master_fd(), "\x03", 1), 1);  // Ctrl-C, as typed at a terminal
  shown += ReadUntilEnd(*child);
  EXPECT_NE(shown.find("got abc"), std::string::npos) << shown;
  EXPECT_NE(shown.find("interrupted"), std::string::npos) << shown;
  EXPECT_EQ(child->exit_code(), 9);
}

TEST(PseudoTerminalChild, AHangUpEndsTheProgramAndWhatItLeftRunning) {
  testing::TempDirectory dir;
  const std::string pid_file = dir.path() + "/pid";
  auto child = StartShell("sleep 300 & echo $! > '" + pid_file + "'; wait");
  ASSERT_NE(child, nullptr);
  const std::string pid_text =
      testing::WaitForFileText(pid_file, [](const std::string& text) { return text.ends_with("\n"); });
  ASSERT_FALSE(pid_text.empty());
  // Its end is told by a descriptor, also while it waits to be collected by
  // a parent that is not this test; a kernel without one says so only once
  // the process is collected.
  const pid_t left = std::stoi(pid_text);
  const int left_fd = static_cast<int>(syscall(SYS_pidfd_open, left, 0));
  const auto started = std::chrono::steady_clock::now();
  child->HangUp();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  EXPECT_TRUE(child->Ended());
  EXPECT_EQ(child->exit_code(), 128 + SIGHUP);
  // The background program had the same terminal: the hang-up reached it too.
  if (left_fd >= 0) {
    pollfd ended{left_fd, POLLIN, 0};
    EXPECT_EQ(poll(&ended, 1, 10'000), 1);
    close(left_fd);
  } else {
    EXPECT_TRUE(testing::WaitUntil([&] { return kill(left, 0) != 0; }));
  }
}

TEST(PseudoTerminalChild, AProgramThatCannotStartIsRefusedWithItsDosError) {
  int error = 0;
  EXPECT_EQ(PseudoTerminalChild::Start(ChildProgram{{"/no/such/program"}}, {}, "", error), nullptr);
  EXPECT_EQ(error, 2);
  EXPECT_EQ(PseudoTerminalChild::Start(ChildProgram{{"sh"}, "/no/such/dir"}, {}, "", error), nullptr);
  EXPECT_NE(error, 0);
}

}  // namespace
}  // namespace vel::platform
