// SPDX-License-Identifier: MIT
// What the Windows backend asks of the Windows host of the DOS session (host.cpp) beyond
// emuhost.h: DOSBox looked for before a session starts, the drives it mounts, and whether a
// session has run in this process.
#pragma once

#include <cstddef>

namespace dosrun::win32host {

// True when a session runs, or DOSBox is there to start one; false with the line for the
// user in err (where to get DOSBox, the setting that names it) when it is not.
bool emulator_ready(char *err, size_t errsize);

// Has a session been started in this process (even one that has ended since)?
bool session_ran();

// The drive letters (bit 0 A: to bit 25 Z:) that a session mounts writable: those of the
// drive map it was started with; 0 before the first start.
unsigned long mounted_drives();

}  // namespace dosrun::win32host
