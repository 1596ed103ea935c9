// Peak resident memory of the built door, run headless as a socket door: a
// node directory with Velmora.Cfg and DOOR32.SYS, the caller at the other end
// of a socket pair. The door opens the line, clears the caller's screen and
// ends; the figure is the child's peak resident set (ru_maxrss).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/ConfigRecord.h"
#include "platform/testing/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

std::string DoorProgram() {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "door" / "Velmora").string();
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PeakResidentHeadlessDoor(benchmark::State& state) {
  vel::platform::testing::TempDirectory dir;
  vel::ConfigRecord config = vel::DefaultConfigRecord();
  config.dropFileType = 3;
  const auto record = vel::WriteConfigRecord(config);
  WriteBytes(fs::path(dir.path()) / "Velmora.Cfg",
             std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
  WriteBytes(fs::path(dir.path()) / "PAGE.VEL", "TONE 440 100\r\n");
  const std::string program = DoorProgram();
  long peak_kb = 0;
  int exit_code = -1;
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
      setenv("VELMORA_SOUND", "none", 1);
      const std::string drop = "/D:" + dir.path();
      execl(program.c_str(), program.c_str(), drop.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pair[0]);
    char buffer[4096];
    while (read(pair[1], buffer, sizeof buffer) > 0) {
    }
    close(pair[1]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    peak_kb = usage.ru_maxrss;
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  state.counters["peak_rss_kb"] = static_cast<double>(peak_kb);
  state.counters["exit_code"] = exit_code;
}
BENCHMARK(PeakResidentHeadlessDoor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
