// FileSizeLimit on Windows, which has no per-process file size limit: while
// it lives, this program's calls of WriteFile go through a stand-in (its
// entry in the program's import address table points there), which lets a
// write to a disk file reach the limit and then fails it with
// ERROR_DISK_FULL, as a full disk does.

#include <windows.h>

#include <atomic>
#include <cstring>

#include "platform/RunTimeError.h"
#include "tests/support/FileSizeLimit.h"

namespace vel::platform::testing {

namespace {

using WriteFileCall = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

std::atomic<WriteFileCall> real_write_file{nullptr};
std::atomic<std::uint64_t> size_limit{0};

BOOL WINAPI LimitedWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                             LPOVERLAPPED overlapped) {
  const WriteFileCall write = real_write_file.load();
  LARGE_INTEGER position{};
  const bool positioned = overlapped == nullptr && ::GetFileType(file) == FILE_TYPE_DISK &&
                          ::SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT);
  const std::uint64_t limit = size_limit.load();
  if (positioned && static_cast<std::uint64_t>(position.QuadPart) + size > limit) {
    const std::uint64_t at = static_cast<std::uint64_t>(position.QuadPart);
    if (at >= limit) {
      if (written != nullptr) *written = 0;
      ::SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
    size = static_cast<DWORD>(limit - at);
  }
  return write(file, data, size, written, overlapped);
}

// The program's import address table entry of kernel32's WriteFile.
void** WriteFileEntry() {
  auto* base = reinterpret_cast<std::uint8_t*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (::lstrcmpiA(reinterpret_cast<const char*>(base + library->Name), "kernel32.dll") != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* entries = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++entries) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(named->Name), "WriteFile") == 0) {
        return reinterpret_cast<void**>(&entries->u1.Function);
      }
    }
  }
  return nullptr;
}

bool PutEntry(void** entry, void* value) {
  DWORD old_protection = 0;
  if (!::VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old_protection)) return false;
  *entry = value;
  ::VirtualProtect(entry, sizeof *entry, old_protection, &old_protection);
  return true;
}

}  // namespace

struct FileSizeLimit::Previous {
  void** entry = nullptr;
  void* call = nullptr;
  std::uint64_t limit = 0;
};

FileSizeLimit::FileSizeLimit(std::uint64_t max_bytes) : previous_(std::make_unique<Previous>()) {
  previous_->entry = WriteFileEntry();
  if (previous_->entry == nullptr) throw RunTimeError(1, "the program does not import WriteFile");
  previous_->call = *previous_->entry;
  previous_->limit = size_limit.load();
  size_limit = max_bytes;
  // A limit inside another keeps the real call beneath both.
  if (previous_->call != reinterpret_cast<void*>(&LimitedWriteFile)) {
    real_write_file = reinterpret_cast<WriteFileCall>(previous_->call);
  }
  if (!PutEntry(previous_->entry, reinterpret_cast<void*>(&LimitedWriteFile))) {
    size_limit = previous_->limit;
    throw RunTimeError(1, "cannot change the program's import table");
  }
}

FileSizeLimit::~FileSizeLimit() {
  PutEntry(previous_->entry, previous_->call);
  size_limit = previous_->limit;
}

}  // namespace vel::platform::testing
