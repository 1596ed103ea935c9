// The child program of the Windows process tests: it tells what it was
// given.
//   ChildProbe args FILE ARG...   writes each ARG as CommandLineToArgvW
//                                 split them, one a line, into FILE
//   ChildProbe say TEXT           writes TEXT on its standard output
//   ChildProbe handle N           exits 0 when it holds handle N, else 1
//   ChildProbe exit N             exits with N

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

std::string Narrow(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

bool Write(HANDLE to, const std::string& text) {
  DWORD written = 0;
  return WriteFile(to, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr || count < 3) return 100;
  const std::wstring mode = argv[1];
  if (mode == L"args") {
    HANDLE file = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 101;
    for (int i = 3; i < count; ++i) Write(file, Narrow(argv[i]) + "\n");
    CloseHandle(file);
    return 0;
  }
  if (mode == L"say") return Write(GetStdHandle(STD_OUTPUT_HANDLE), Narrow(argv[2])) ? 0 : 102;
  if (mode == L"handle") {
    DWORD flags = 0;
    return GetHandleInformation(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(_wtoi(argv[2]))), &flags) ? 0
                                                                                                        : 1;
  }
  if (mode == L"exit") return _wtoi(argv[2]);
  return 103;
}
