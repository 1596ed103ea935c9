#pragma once
// What the file code every host shares (FileCommon.cpp) asks of the host's
// own file (Files.cpp, win32/Win32Files.cpp), which defines these with its
// system's calls.

#include <cstdint>
#include <string>
#include <string_view>

namespace vel::platform::file_host {

// FileSystem::OpenHost's flags for a file created only when no file has its name.
extern const int kCreateNewOpen;

// A host path in a host directory, with the host's separator.
std::string Join(const std::string& dir, std::string_view name);
// Whether anything has the host path: a file, a directory, even a link that
// leads nowhere (its name is taken all the same).
bool EntryExists(const std::string& host_path);
// length bytes from offset locked (or given back) on the open file as one
// region, never waiting: 0, or a DOS error number (33 when another holder
// has some of it locked).
int SetRegionLock(int fd, std::uint64_t offset, std::uint64_t length, bool lock);

}  // namespace vel::platform::file_host
