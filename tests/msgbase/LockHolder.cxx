// Another program holding a byte of a message base file: locks one byte of
// the file, makes the ready file, and keeps the lock until its standard input
// ends or gives a line. Arguments: file, byte offset, ready file.

#include <cstdio>
#include <string>

#include "platform/Environment.h"
#include "platform/Files.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  vel::platform::ProcessEnvironment env;
  vel::platform::FileSystem files(".", env, vel::platform::kNoTermination);
  vel::platform::File file = files.Open(argv[1], vel::platform::OpenMode::kReadWrite);
  if (file.LockByte(std::stoull(argv[2])) != 0) return 3;
  files.Create(argv[3]);
  std::getchar();
  return 0;
}
