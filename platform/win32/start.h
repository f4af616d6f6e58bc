// SPDX-License-Identifier: MIT
// What the Windows entry point asks of the backend beyond the platform interface. It
// includes no Windows header, so that the entry point needs none.
#pragma once

namespace win32 {

// Prepares the process for the sweep: the file functions take names in the OEM code page,
// and the environment is read in it. Returns the command line as the system hands it over
// (the program's own name first), in the OEM code page; nullptr when it does not fit.
const char *start();

}  // namespace win32
