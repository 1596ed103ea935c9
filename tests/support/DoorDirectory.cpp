/*
 * Sets up the directory a door runs in: configurations are built from the defaults, turned into
 * bytes by WriteConfigRecord and put on disk through Write, as are the tune and the drop file. A
 * later write to the same name replaces the file.
 */
#include "tests/support/DoorDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vel::door::testing {

ConfigRecord Door32Config() {
  ConfigRecord config = DefaultConfigRecord();
  config.dropFileType = 3;
  return config;
}

ConfigRecord PagingConfig(std::int16_t page_seconds) {
  ConfigRecord config = Door32Config();
  config.pageDuration = page_seconds;
  AllowPagingAllWeek(config);
  return config;
}

void AllowPagingAllWeek(ConfigRecord& config) {
  for (auto& day : config.pageHours.flags()) day.fill(true);
}

std::string DoorProgram() {
  if (const char* build = std::getenv("VELMORA_BUILD_DIR")) return std::string(build) + "/door/Velmora";
  // Three steps up from the running test: /b/tests/soak/soak_tests leads to /b, and so to
  // /b/door/Velmora.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "door" /
          "Velmora")
      .string();
}

DoorDirectory::DoorDirectory(const ConfigRecord& config, std::string_view tune) {
  WriteConfig(config);
  Write("PAGE.VEL", tune);
}

std::string DoorDirectory::File(std::string_view name) const { return path() + "/" + std::string(name); }

void DoorDirectory::WriteConfig(const ConfigRecord& config) const {
  // Kept in a local because the view passed to Write only points into it.
  const auto bytes = WriteConfigRecord(config);
  Write("Velmora.Cfg", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void DoorDirectory::Write(std::string_view name, std::string_view bytes) const {
  // The temporary stream closes at the end of this statement, so the bytes are flushed before a
  // door starts.
  std::ofstream(File(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void DoorDirectory::WriteDoor32(std::string_view handle) const {
  Write("door32.sys", "2\r\n" + std::string(handle) +
                          "\r\n38400\r\nTest BBS\r\n7\r\nAnn Lee\r\nAnnie\r\n100\r\n45\r\n1\r\n2\r\n");
}

}  // namespace vel::door::testing
