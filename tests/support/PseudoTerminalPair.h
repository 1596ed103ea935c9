#pragma once
// A new pseudo-terminal for the process tests that put a built program on a
// terminal of their own making.

namespace vel::platform::testing {

// The master side, granted and unlocked (ptsname names the slave), not
// this process's controlling terminal; -1 when none could be had.
int OpenPseudoTerminal();

}  // namespace vel::platform::testing
