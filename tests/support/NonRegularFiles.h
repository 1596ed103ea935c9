#pragma once
// The files a BBS machine can hold where a program expects a regular file:
// a FIFO, a link to /dev/zero, a directory and a link that leads nowhere,
// for the process tests of every program that opens files by name.

#include <string>
#include <vector>

namespace vel::platform::testing {

struct SpecialFileKind {
  const char* name;
  // Puts a thing of this kind at path (nothing may be there yet).
  void (*make)(const std::string& path);
};

const std::vector<SpecialFileKind>& SpecialFileKinds();

}  // namespace vel::platform::testing
