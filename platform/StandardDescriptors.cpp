#include "platform/StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace vel::platform {
namespace {

// True when fd was closed; it is /dev/null afterwards (open takes the lowest
// free number, which is fd itself since the ones below are open already).
bool Occupy(int fd) {
  if (fcntl(fd, F_GETFD) != -1) return false;
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0 && null != fd) {
    dup2(null, fd);
    close(null);
  }
  return true;
}

}  // namespace

StandardDescriptors OccupyClosedStandardDescriptors() {
  StandardDescriptors found;
  found.input_closed = Occupy(STDIN_FILENO);
  found.output_closed = Occupy(STDOUT_FILENO);
  found.error_closed = Occupy(STDERR_FILENO);
  return found;
}

}  // namespace vel::platform
