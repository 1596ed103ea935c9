// The shared opening of a message base file waits between its attempts
// while the answer is "access denied", and gives up at once on what is no
// regular file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "msgbase/BaseLock.h"
#include "platform/Environment.h"
#include "platform/VirtualClock.h"
#include "platform/testing/TempDirectory.h"

namespace vel::msgbase {
namespace {

struct Outcome {
  int dos_error = -1;
  std::int64_t waited_ms = -1;
};

Outcome OpenOnce(const std::string& dir, std::string_view name) {
  platform::MapEnvironment env;
  platform::FileSystem files(dir, env, platform::kNoTermination);
  platform::VirtualClock clock;
  const std::int64_t start_ms = clock.MonotonicMs();
  const platform::OpenResult result = OpenShared(files, clock, name);
  return Outcome{result.dos_error, clock.MonotonicMs() - start_ms};
}

TEST(OpenShared, AccessDeniedIsRetriedOnTheClockAndNotAfterTheLastAttempt) {
  platform::testing::TempDirectory dir;
  const std::string path = dir.path() + "/MSGHDR.BBS";
  std::ofstream(path) << "x";
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  const Outcome want{platform::doserr::kAccessDenied,
                     (kAccessDeniedAttempts - 1) * kAccessDeniedRetryDelay_ms};
  if (::geteuid() != 0) {
    const Outcome got = OpenOnce(dir.path(), "MSGHDR.BBS");
    EXPECT_EQ(got.dos_error, want.dos_error);
    EXPECT_EQ(got.waited_ms, want.waited_ms);
    return;
  }
  // Root may open any file, so the attempt is made as nobody.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const Outcome got = OpenOnce(dir.path(), "MSGHDR.BBS");
    ::_exit(got.dos_error == want.dos_error && got.waited_ms == want.waited_ms ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong answer or wait; 2: could not become nobody";
}

TEST(OpenShared, WhatIsNoRegularFileIsNotRetried) {
  platform::testing::TempDirectory dir;
  std::filesystem::create_directory(dir.path() + "/MSGHDR.BBS");
  const Outcome got = OpenOnce(dir.path(), "MSGHDR.BBS");
  EXPECT_EQ(got.dos_error, platform::doserr::kAccessDenied);
  EXPECT_EQ(got.waited_ms, 0);
}

}  // namespace
}  // namespace vel::msgbase
