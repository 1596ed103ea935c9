// Being told of a directory's changes: a file made, renamed or removed there
// is a change, one made elsewhere or in a subdirectory's depth is not, and
// the directory's removal ends the watch. The system queues the news as the
// file operation returns, so each look follows its operation at once.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "platform/DirectoryWatch.h"
#include "platform/testing/TempDirectory.h"

namespace vel::platform {
namespace {

// A timeout of 0 makes poll() return at once, so this tells whether news is waiting now. It takes
// nothing from the queue, and a failed poll() counts as no news.
bool Readable(const DirectoryWatch& watch) {
  pollfd fd{watch.WaitHandle(), POLLIN, 0};
  return poll(&fd, 1, 0) == 1;
}

TEST(DirectoryWatch, MadeRenamedAndRemovedEntriesAreChangesAndNothingElseIs) {
  testing::TempDirectory dir;
  testing::TempDirectory elsewhere;
  const std::string watched = dir.path() + "/run";
  ASSERT_EQ(mkdir(watched.c_str(), 0700), 0);
  // The subdirectory is made before the watch begins, so its creation is not among the changes.
  ASSERT_EQ(mkdir((watched + "/deeper").c_str(), 0700), 0);
  std::string why;
  const auto watch = WatchDirectory(watched, kNoTermination, why);
  ASSERT_NE(watch, nullptr) << why;
  EXPECT_FALSE(Readable(*watch));
  EXPECT_FALSE(watch->TakeChanges());

  struct Case {
    const char* name;
    std::function<void()> operation;
    bool change;
  };
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket_fd, 0);
  // The cases run in this order on the same files: the first makes node1.sock, the fourth renames
  // it to node2.sock and the fifth removes that.
  const Case cases[] = {
      {"a socket bound there",
       [&] {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = watched + "/node1.sock";
         // bind() is what creates the socket file. snprintf() cuts a path too long for sun_path
         // and still ends it with a zero.
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
         ASSERT_EQ(bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
       },
       true},
      {"a file written elsewhere", [&] { std::ofstream(elsewhere.path() + "/x") << "x"; }, false},
      {"a file made in a subdirectory", [&] { std::ofstream(watched + "/deeper/y") << "y"; }, false},
      {"a socket file renamed",
       [&] { ASSERT_EQ(rename((watched + "/node1.sock").c_str(), (watched + "/node2.sock").c_str()), 0); },
       true},
      {"a socket file removed", [&] { ASSERT_EQ(unlink((watched + "/node2.sock").c_str()), 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.operation();
    // The handle must be looked at before TakeChanges(), which empties the queue; afterwards it
    // must be quiet again, or the next case would see old news.
    EXPECT_EQ(Readable(*watch), c.change);
    EXPECT_EQ(watch->TakeChanges(), c.change);
    EXPECT_FALSE(Readable(*watch)) << "all of it taken";
    EXPECT_FALSE(watch->ended());
  }
  close(socket_fd);

  // rmdir() needs an empty directory, so y goes first. Its removal happens inside the subdirectory
  // and is no change, but removing the subdirectory is one.
  ASSERT_EQ(unlink((watched + "/deeper/y").c_str()), 0);
  EXPECT_FALSE(watch->TakeChanges());
  ASSERT_EQ(rmdir((watched + "/deeper").c_str()), 0);
  EXPECT_TRUE(watch->TakeChanges());
  EXPECT_FALSE(watch->ended());
  // Removing the watched directory counts as a change and also ends the watch, which the changes
  // before it did not.
  ASSERT_EQ(rmdir(watched.c_str()), 0);
  EXPECT_TRUE(watch->TakeChanges());
  EXPECT_TRUE(watch->ended());
}

TEST(DirectoryWatch, AMissingDirectoryCannotBeWatchedAndSaysWhy) {
  testing::TempDirectory dir;
  std::string why;
  EXPECT_EQ(WatchDirectory(dir.path() + "/none", kNoTermination, why), nullptr);
  // Only the part with the path is compared; whatever reason follows it in the text is left open.
  EXPECT_NE(why.find(dir.path() + "/none cannot be watched"), std::string::npos) << why;
}

}  // namespace
}  // namespace vel::platform
