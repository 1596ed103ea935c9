// OccupyClosedStandardDescriptors on Windows: a program started without a
// standard handle (a service, a detached BBS node) gets the NUL device on
// that run-time descriptor, so that no file it opens later becomes one.

#include <fcntl.h>
#include <io.h>

#include "platform/StandardDescriptors.h"

namespace vel::platform {

StandardDescriptors OccupyClosedStandardDescriptors() {
  StandardDescriptors found;
  bool* closed[] = {&found.input_closed, &found.output_closed, &found.error_closed};
  for (int fd = 0; fd < 3; ++fd) {
    if (::_get_osfhandle(fd) != -1 && ::_get_osfhandle(fd) != -2) continue;
    *closed[fd] = true;
    const int nul = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (nul >= 0 && nul != fd) {
      ::_dup2(nul, fd);
      ::_close(nul);
    }
  }
  return found;
}

}  // namespace vel::platform
