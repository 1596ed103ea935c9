// Memory of the built door, run headless as a socket door: a node directory
// with Velmora.Cfg and DOOR32.SYS, the caller at the other end of a socket
// pair. Once the door has drawn its first screen and waits for the caller,
// its resident set (RSS) and proportional set (PSS, shared pages divided
// among the processes that map them) are read from /proc, with the mappings
// that hold the most of it; then the caller hangs up and the door's peak
// resident set (ru_maxrss) is taken at its end.
//   /0  VELMORA_SOUND=none
//   /1  VELMORA_SOUND unset (auto, the default)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/ConfigRecord.h"
#include "platform/testing/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

// How long the door may stay quiet before it counts as waiting for the caller.
constexpr int kSettledMs = 300;
constexpr int kTopMappings = 5;

std::string DoorProgram() {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "door" / "Velmora").string();
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Footprint {
  long rss_kb = 0;
  long pss_kb = 0;
  std::vector<std::pair<std::string, long>> top_pss_kb;  // mapping, PSS
};

// Sums the process's mappings by file (anonymous memory as "[anon]").
Footprint ReadFootprint(pid_t pid) {
  Footprint footprint;
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::map<std::string, long> pss_by_mapping;
  std::string line, mapping;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (!first.empty() && first.back() != ':') {
      // A mapping's header: address perms offset device inode [path]
      std::string perms, offset, device, inode, path;
      fields >> perms >> offset >> device >> inode;
      std::getline(fields >> std::ws, path);
      mapping = path.empty() ? "[anon]" : fs::path(path).filename().string();
      continue;
    }
    long kb = 0;
    fields >> kb;
    if (first == "Rss:") footprint.rss_kb += kb;
    if (first == "Pss:") {
      footprint.pss_kb += kb;
      pss_by_mapping[mapping] += kb;
    }
  }
  footprint.top_pss_kb.assign(pss_by_mapping.begin(), pss_by_mapping.end());
  std::sort(footprint.top_pss_kb.begin(), footprint.top_pss_kb.end(),
            [](const auto& a, const auto& b) { return a.second > b.second; });
  if (footprint.top_pss_kb.size() > kTopMappings) footprint.top_pss_kb.resize(kTopMappings);
  return footprint;
}

// Reads what the door sends until it has been quiet for kSettledMs.
void ReadUntilQuiet(int fd) {
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, kSettledMs) > 0) {
    if (read(fd, buffer, sizeof buffer) <= 0) return;
  }
}

void HeadlessSocketDoor(benchmark::State& state) {
  const bool default_sound = state.range(0) != 0;
  vel::platform::testing::TempDirectory dir;
  vel::ConfigRecord config = vel::DefaultConfigRecord();
  config.dropFileType = 3;
  const auto record = vel::WriteConfigRecord(config);
  WriteBytes(fs::path(dir.path()) / "Velmora.Cfg",
             std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
  WriteBytes(fs::path(dir.path()) / "PAGE.VEL", "TONE 440 100\r\n");
  const std::string program = DoorProgram();
  long peak_kb = 0;
  Footprint waiting;
  for (auto _ : state) {
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    WriteBytes(fs::path(dir.path()) / "door32.sys",
               "2\r\n" + std::to_string(pair[0]) +
                   "\r\n38400\r\nBench BBS\r\n1\r\nAnn Lee\r\nAnn\r\n100\r\n30\r\n1\r\n1\r\n");
    const pid_t child = fork();
    if (child == 0) {
      close(pair[1]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      setenv("VEL", dir.path().c_str(), 1);
      setenv("VELMORA_CONSOLE", "headless", 1);
      if (default_sound) {
        unsetenv("VELMORA_SOUND");
      } else {
        setenv("VELMORA_SOUND", "none", 1);
      }
      const std::string drop = "/D:" + dir.path();
      execl(program.c_str(), program.c_str(), drop.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pair[0]);
    ReadUntilQuiet(pair[1]);
    waiting = ReadFootprint(child);
    close(pair[1]);  // the caller hangs up
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    peak_kb = usage.ru_maxrss;
  }
  state.counters["rss_kb"] = static_cast<double>(waiting.rss_kb);
  state.counters["pss_kb"] = static_cast<double>(waiting.pss_kb);
  state.counters["peak_rss_kb"] = static_cast<double>(peak_kb);
  std::string label = "PSS:";
  for (const auto& [mapping, kb] : waiting.top_pss_kb)
    label += " " + mapping + "=" + std::to_string(kb) + "kB";
  state.SetLabel(label);
}
BENCHMARK(HeadlessSocketDoor)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
