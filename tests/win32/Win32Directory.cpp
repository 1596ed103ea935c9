/*
 * Puts files in place and reads them back by host path, outside the file system under test, so
 * that what a test expects does not rest on the code it checks.
 */
#include "win32/Win32Directory.h"

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "platform/win32/Win32Text.h"
#include "tests/support/FileContents.h"

namespace vel::platform::win32 {

void Win32Directory::Put(std::string_view relative, std::string_view content) const {
  std::ofstream(std::filesystem::path(Widen(Host(relative))), std::ios::binary) << content;
}

std::string Win32Directory::Get(std::string_view relative) const {
  return testing::ReadFileText(Host(relative));
}

bool Win32Directory::UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string Win32Directory::ReadAll(File& file) {
  // Handles are read more than once in a test, so each reading starts from 0, wherever the last
  // read or write stopped.
  file.Seek(0);
  std::string text(file.Size(), '\0');
  const std::size_t got = file.Read(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
  text.resize(got);
  return text;
}

}  // namespace vel::platform::win32
