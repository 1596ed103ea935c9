/*
 * Opens the master side of a new pseudo-terminal; a master that cannot be granted and unlocked is
 * closed here, otherwise the caller owns the descriptor.
 */
#include "tests/support/PseudoTerminalPair.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace vel::platform::testing {

int OpenPseudoTerminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master >= 0 && (grantpt(master) != 0 || unlockpt(master) != 0)) {
    close(master);
    return -1;
  }
  return master;
}

}  // namespace vel::platform::testing
