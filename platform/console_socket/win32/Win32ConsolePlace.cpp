// Where a door's console pipe is named on Windows: the console directory as
// on Linux (without XDG_RUNTIME_DIR), and in it each listening door's
// marker node<N>.pipe, whose path names the pipe (Win32ConsolePipe.h). The
// trust lies in the pipe's security and the check of its server, not in
// the directory, which is only made when missing.

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "platform/Environment.h"
#include "platform/console_socket/ConsoleSocket.h"
#include "platform/console_socket/win32/Win32ConsolePipe.h"
#include "platform/win32/Win32Text.h"

namespace vel::platform::console_socket {

namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

constexpr std::string_view kPrefix = "node";
constexpr std::string_view kSuffix = ".pipe";

void MakeDirectory(const std::string& directory) {
  for (std::size_t at = directory.find_first_of("/\\", 1);; at = directory.find_first_of("/\\", at + 1)) {
    const std::string part = directory.substr(0, at);
    // "C:" alone is a drive, not a directory to make.
    if (!part.empty() && !part.ends_with(':')) ::CreateDirectoryW(Widen(part).c_str(), nullptr);
    if (at == std::string::npos) break;
  }
}

SocketPlace Place(const std::string& configured, bool make) {
  if (make) MakeDirectory(configured);
  SocketPlace place{configured, "", false};
  const DWORD attributes = ::GetFileAttributesW(Widen(configured).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (make)
      place.refusal =
          configured + " cannot be made (" + platform::win32::Win32ErrorText(::GetLastError()) + ")";
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    place.refusal = configured + " is not a directory";
  }
  return place;
}

}  // namespace

std::string ConsoleDirectory(const Environment& env, const std::string& config_dir,
                             const std::string& configured) {
  if (auto dir = env.Get("VELMORA_CONSOLE_DIR"); dir && !dir->empty()) return *dir;
  if (!configured.empty()) return configured;
  return config_dir + "run";
}

std::string ConsoleSocketPath(const std::string& directory, int node) {
  return directory + "\\" + std::string(kPrefix) + std::to_string(node) + std::string(kSuffix);
}

SocketPlace PrepareSocketDirectory(const std::string& configured) { return Place(configured, true); }

SocketPlace FindSocketDirectory(const std::string& configured) { return Place(configured, false); }

std::string WhereConsolesLook() {
  return "The door's pipe is named after its marker node<N>.pipe, made where the door\n"
         "listens: in VELMORA_CONSOLE_DIR, else in Velmora.ini's console_directory, else\n"
         "in run beside Velmora.Cfg (in VEL, else here).\n";
}

std::vector<int> ConsoleNodes(const std::string& directory) {
  std::vector<int> nodes;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(Widen(directory + "\\node*.pipe").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return nodes;
  do {
    const std::string name = Narrow(found.cFileName);
    if (name.size() <= kPrefix.size() + kSuffix.size()) continue;
    const std::string_view digits(name.data() + kPrefix.size(),
                                  name.size() - kPrefix.size() - kSuffix.size());
    if (digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    nodes.push_back(std::stoi(std::string(digits)));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

std::string TrustedUsers() { return win32::UserName(win32::OwnUserSid()) + ", an administrator or SYSTEM"; }

}  // namespace vel::platform::console_socket
