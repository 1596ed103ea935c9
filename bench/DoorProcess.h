#pragma once
// The built door started as a BBS starts it for one caller, for the
// benchmarks of a whole door process: a node directory with Velmora.Cfg,
// PAGE.VEL and a DOOR32.SYS naming the door's end of a socket pair; the door
// headless, its standard descriptors on /dev/null. And the plain floor to
// measure it against: the benchmark program itself run again (--plain-floor),
// which writes one byte to the caller and then only reads until the caller
// hangs up. Header only: every .cpp in bench/ is a benchmark program.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ConfigRecord.h"
#include "platform/testing/TempDirectory.h"

namespace vel::bench {

inline constexpr std::string_view kPlainFloorSwitch = "--plain-floor";

inline std::filesystem::path BuildDirectory() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A node directory the door runs in, with the door's DOOR32.SYS written
// afresh for each socket.
struct NodeDirectory {
  platform::testing::TempDirectory dir;
  NodeDirectory() {
    ConfigRecord config = DefaultConfigRecord();
    config.dropFileType = 3;
    const auto record = WriteConfigRecord(config);
    WriteBytes(std::filesystem::path(dir.path()) / "Velmora.Cfg",
               std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
    WriteBytes(std::filesystem::path(dir.path()) / "PAGE.VEL", "TONE 440 100\r\n");
  }
  void HandOver(int door_end) const {
    WriteBytes(std::filesystem::path(dir.path()) / "door32.sys",
               "2\r\n" + std::to_string(door_end) +
                   "\r\n38400\r\nBench BBS\r\n1\r\nAnn Lee\r\nAnn\r\n100\r\n30\r\n1\r\n1\r\n");
  }
};

// kEarlierDoor: another build of the door to set beside this one in the
// same run (VELMORA_BENCH_EARLIER_DOOR names its program), for figures before
// and after a change.
enum class Program { kDoor, kPlainFloor, kEarlierDoor };

inline constexpr const char* kEarlierDoorVariable = "VELMORA_BENCH_EARLIER_DOOR";

inline std::optional<std::string> EarlierDoor() {
  const char* path = std::getenv(kEarlierDoorVariable);
  if (path == nullptr || *path == '\0') return std::nullopt;
  return std::string(path);
}

inline std::string DoorPath(Program program) {
  if (program == Program::kEarlierDoor) return EarlierDoor().value_or("");
  return (BuildDirectory() / "door" / "Velmora").string();
}

// A program just built may still have dirty pages in the page cache, which
// /proc counts as the process's dirty memory until they are written back.
inline void WriteBackProgram(Program program) {
  const int fd = open(DoorPath(program).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Forks and executes the door (or the floor) with the caller's line on
// `door_end`, which the child keeps and the parent closes; the child closes
// `caller_end`, so that the caller's hang-up reaches it. `sound` is
// VELMORA_SOUND, unset when empty.
inline pid_t StartProgram(Program program, const NodeDirectory& node, int door_end, int caller_end,
                          const std::string& sound = "none") {
  const std::string door = DoorPath(program);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string fd_text = std::to_string(door_end);
  if (program != Program::kPlainFloor) node.HandOver(door_end);
  const pid_t child = fork();
  if (child == 0) {
    close(caller_end);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (chdir(node.dir.path().c_str()) != 0) _exit(126);
    setenv("VEL", node.dir.path().c_str(), 1);
    setenv("VELMORA_CONSOLE", "headless", 1);
    if (sound.empty()) {
      unsetenv("VELMORA_SOUND");
    } else {
      setenv("VELMORA_SOUND", sound.c_str(), 1);
    }
    if (program != Program::kPlainFloor) {
      const std::string drop = "/D:" + node.dir.path();
      execl(door.c_str(), door.c_str(), drop.c_str(), static_cast<char*>(nullptr));
    } else {
      const std::string floor(kPlainFloorSwitch);
      execl(self.c_str(), self.c_str(), floor.c_str(), fd_text.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(door_end);
  return child;
}

// The floor's whole run, called from main before the benchmarks are set up:
// one byte to the caller, then reading until the caller hangs up.
inline std::optional<int> RunPlainFloorIfAsked(int argc, char** argv) {
  if (argc != 3 || argv[1] != kPlainFloorSwitch) return std::nullopt;
  const int fd = std::atoi(argv[2]);
  if (write(fd, "x", 1) != 1) return 1;
  char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  return 0;
}

// Reads what the program sends until it has been quiet for settled_ms.
inline void ReadUntilQuiet(int fd, int settled_ms) {
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, settled_ms) > 0) {
    if (read(fd, buffer, sizeof buffer) <= 0) return;
  }
}

// The fields of /proc/<pid>/smaps_rollup, in kB ("Private_Dirty", "Rss", ...).
inline std::map<std::string, long> MemoryRollup(pid_t pid) {
  std::map<std::string, long> fields;
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || line.find(" kB") == std::string::npos) continue;
    fields[line.substr(0, colon)] = std::atol(line.c_str() + colon + 1);
  }
  return fields;
}

// Where the process's dirty private memory lies: kB per mapping (a file's
// name, or "[anon]", "[heap]", "[stack]"), largest first.
inline std::vector<std::pair<std::string, long>> DirtyByMapping(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::map<std::string, long> by_mapping;
  std::string line, mapping;
  while (std::getline(smaps, line)) {
    const std::size_t colon = line.find(':');
    const bool field = colon != std::string::npos && line.find(' ') > colon;
    if (!field) {
      // A mapping's header: address perms offset device inode [path]
      std::istringstream header(line);
      std::string address, perms, offset, device, inode, path;
      header >> address >> perms >> offset >> device >> inode;
      std::getline(header >> std::ws, path);
      mapping = path.empty() ? "[anon]" : std::filesystem::path(path).filename().string();
      continue;
    }
    if (line.rfind("Private_Dirty:", 0) == 0) by_mapping[mapping] += std::atol(line.c_str() + colon + 1);
  }
  std::vector<std::pair<std::string, long>> sorted(by_mapping.begin(), by_mapping.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return sorted;
}

}  // namespace vel::bench
